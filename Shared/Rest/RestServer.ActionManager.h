#pragma once

// The REST client: request objects, the action manager with its pool, queue, authorisation and routing.

#include "RestServer.Base.BusyManager.Intf.h"
#include "RestServer.HTTPClient.h"
#include "RestServer.Objects.h"
#include "RestServer.RequestBody.h"
#include "RestServer.RestResult.h"
#include "SysUtils.h"
#include "uArrayHelper.h"
#include "uNullable.h"

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class TvmMultipartFormData;
class IRestActionManager;
class TRestAction;

// What a queued verb hands back: a weak handle on the request, safe to keep in a form (a
// Cancel button) after the request has ended. It then reads as finished, equal to nullptr,
// as it does when the request was never queued (failed authentication).
class TRestActionHandle
{
public:
    TRestActionHandle() = default;
    TRestActionHandle(std::nullptr_t) {}

    bool Finished() const { return FAction.expired(); }
    explicit operator bool() const { return !Finished(); }
    // Ends the request at once, waiting or under way: its busy indicator is hidden and its
    // connection returned, and none of its procedures runs any more. Nothing once finished.
    void Abort() const;

    friend bool operator==(const TRestActionHandle &AHandle, std::nullptr_t) { return AHandle.Finished(); }
    // Whether the handle watches that request (while it runs).
    friend bool operator==(const TRestActionHandle &AHandle, const TRestAction *AAction)
    {
        const auto action = AHandle.FAction.lock();
        return action ? *action == AAction : AAction == nullptr;
    }

private:
    friend class TRestAction;
    explicit TRestActionHandle(const std::shared_ptr<TRestAction *const> &AAction) : FAction(AAction) {}

    std::weak_ptr<TRestAction *const> FAction;
};

enum TAuthenticationMode { amNone = 0, amBasic = 1, amOAuth2 = 2 };

// Odd values are synchronous, even values (but 0) queued.
enum TRestActionType {
    ratUnknown = 0,
    ratGet = 1,
    ratGetASync = 2,
    ratPost = 3,
    ratPostASync = 4,
    ratDelete = 5,
    ratDeleteASync = 6,
    ratPut = 7,
    ratPutASync = 8,
    ratHead = 9,
    ratHeadASync = 10,
    ratPatch = 11,
    ratPatchASync = 12,
    ratOptions = 13,
    ratOptionsASync = 14
};

enum TStandardQueryParam { sqpActiveOnly };
using TStandardQueryParams = std::set<TStandardQueryParam>;

using TNullableInt64 = VMNullable<qint64>;

// Query parameters of one request: keys compared case-sensitively, enumerated in hash order.
class IQueryParams
{
public:
    // Raises EListError when the key is present already.
    void Add(const QString &AKey, const QString &AValue);
    bool ContainsKey(const QString &AKey) const { return FItems.contains(AKey); }
    int Count() const { return static_cast<int>(FItems.size()); }
    QString Value(const QString &AKey) const { return FItems.value(AKey); }
    // The pairs in the dictionary's enumeration order.
    QList<QPair<QString, QString>> Pairs() const;

private:
    QHash<QString, QString> FItems;
};

using TRestResultProc = std::function<void(const IRestResultPtr &ARestResult)>;
using TQueryParamsProc = std::function<void(IQueryParams &AQueryParams)>;
using TProgressProc = std::function<void(qint64 AReadCount, qint64 AContentLength)>;
using TOAuth2Failed = std::function<void(TSORestOAuth2UnsuccessfulError AErrorType, const QString &AErrorDescription)>;
using TConnectionError = std::function<void()>;
using TServerExceptionProc = std::function<void(const QString &AExceptionMessage, const QString &ABugReport)>;
using TServerErrorProc = std::function<void(int AStatusCode, const QString &AContent)>;

// The path part normalisation of the URL builder.
QString FormatURIPart(const QString &AText, bool ALeadingSlash, bool ATrailingSlash);
// Form and query encodings.
QString EncodeFormValue(const QString &AText);
QString EncodeQueryComponent(const QString &AText);

// The connection settings the manager keeps and every new request copies once.
struct TRestConnectionSettings
{
    TAuthenticationMode AuthenticationMode = amBasic;
    QString OAuth2TokenURI;
    QString ClientID;
    QString DeviceID;
    QString Username;
    QString Password;
    // Scheme with "://".
    QString Proto;
    QString Server;
    int Port = 0;
    QString Accept;
    QString AcceptLanguage;
    QString RestRootURI;
    QString RestVersion;
    int LanguageID = 0;
    // The request's copies of the two ids are kept, but its URL reads the manager's.
    TNullableInt64 ActiveDatabaseID;
    TNullableInt64 ActiveHerdID;
};

// One HTTP method: its request types, and whether its result procedure hears of a failed
// authentication (invoked with the token request's or the "Unable to connect to server."
// result) in the synchronous and in the queued form. Elsewhere the procedure is not invoked.
struct TRestVerb
{
    TRestActionType Sync;
    TRestActionType Queued;
    bool SyncReportsAuthFailure;
    bool QueuedReportsAuthFailure;
};

inline constexpr TRestVerb KGetVerb{ratGet, ratGetASync, false, false};
inline constexpr TRestVerb KPostVerb{ratPost, ratPostASync, false, true};
// The one synchronous form that reports a failed authentication.
inline constexpr TRestVerb KDeleteVerb{ratDelete, ratDeleteASync, true, false};
inline constexpr TRestVerb KPutVerb{ratPut, ratPutASync, false, true};
inline constexpr TRestVerb KHeadVerb{ratHead, ratHeadASync, false, true};
inline constexpr TRestVerb KPatchVerb{ratPatch, ratPatchASync, false, true};
inline constexpr TRestVerb KOptionsVerb{ratOptions, ratOptionsASync, false, true};

// A one-shot request: configured by fluent setters, ended by one verb, then owned by the
// REST layer (the verb or the manager deletes it). Main thread only.
class TRestAction
{
public:
    explicit TRestAction(IRestActionManager *ARestActionManager);
    ~TRestAction();
    TRestAction(const TRestAction &) = delete;
    TRestAction &operator=(const TRestAction &) = delete;
    friend class TRestActionHandle;

    TRestAction *SetAuthenticationMode(TAuthenticationMode AValue)
    {
        return Store(FSettings.AuthenticationMode, AValue);
    }
    TRestAction *SetOAuth2TokenURI(const QString &AValue) { return Store(FSettings.OAuth2TokenURI, AValue); }
    TRestAction *SetClientID(const QString &AValue) { return Store(FSettings.ClientID, AValue); }
    TRestAction *SetDeviceID(const QString &AValue) { return Store(FSettings.DeviceID, AValue); }
    TRestAction *SetUsername(const QString &AValue) { return Store(FSettings.Username, AValue); }
    TRestAction *SetPassword(const QString &AValue) { return Store(FSettings.Password, AValue); }
    TRestAction *SetProto(const QString &AValue) { return Store(FSettings.Proto, AValue); }
    TRestAction *SetServer(const QString &AValue) { return Store(FSettings.Server, AValue); }
    TRestAction *SetPort(int AValue) { return Store(FSettings.Port, AValue); }
    TRestAction *SetAccept(const QString &AValue) { return Store(FSettings.Accept, AValue); }
    TRestAction *SetAcceptLanguage(const QString &AValue) { return Store(FSettings.AcceptLanguage, AValue); }
    TRestAction *SetRestRootURI(const QString &AValue) { return Store(FSettings.RestRootURI, AValue); }
    TRestAction *SetRestVersion(const QString &AValue) { return Store(FSettings.RestVersion, AValue); }
    TRestAction *SetLanguageID(int AValue) { return Store(FSettings.LanguageID, AValue); }
    TRestAction *SetSourceID(int AValue) { return Store(FSourceID, AValue); }
    TRestAction *SetContentType(const QString &AValue) { return Store(FContentType, AValue); }
    TRestAction *SetResultProc(const TRestResultProc &AValue) { return Store(FResultProc, AValue); }
    TRestAction *SetAbortProc(const TRestResultProc &AValue) { return Store(FAbortProc, AValue); }
    TRestAction *SetProgressProc(const TProgressProc &AValue) { return Store(FProgressProc, AValue); }
    // Called with the bytes of the body sent so far and the body's length while it goes out.
    TRestAction *SetSendProgressProc(const TProgressProc &AValue) { return Store(FSendProgressProc, AValue); }
    TRestAction *SetShowProgressOnBusyController(bool AValue) { return Store(FShowProgressOnBusyController, AValue); }
    TRestAction *SetQueryParams(const TStandardQueryParams &AValue) { return Store(FStandardQueryParams, AValue); }
    TRestAction *SetQueryParams(const TQueryParamsProc &AValue) { return Store(FQueryParamsProc, AValue); }
    // The object that waits for the reply (a form). Once it is destroyed none of the
    // request's procedures (result, progress, error routing) runs; the request still ends
    // as usual: busy indicator hidden, connection returned, queue pumped.
    TRestAction *SetCaller(QObject *ACaller);

    TRestAction *SetRestURI(const QString &ARestURI);
    // Keeps owned copies of the arguments; a second call replaces them.
    TRestAction *SetRestURIArgs(std::initializer_list<TVarRec> AArgs);
    TRestAction *SetURI(const QString &AURI);
    TRestAction *SetBusyManager(const std::shared_ptr<IBusyManager> &ABusyManager);
    TRestAction *SetContent(const QString &AContent);
    // The body as it is, taken over without a copy; no content type is set.
    TRestAction *SetContentBytes(QByteArray AContent);
    // The body as pieces that are read (files) or made (Base64 text) while it is sent; no
    // content type is set.
    TRestAction *SetContentPieces(TBodyPieces APieces);
    TRestAction *SetContentJson(const QString &AContent);
    TRestAction *SetContentJson(TSerializableObject *ASerializbleObject);
    TRestAction *SetContentXWWWForm(const QString &AContent);
    TRestAction *SetContentXWWWForm(const IQueryParams &ANameValues);
    TRestAction *SetContentMultipart(TvmMultipartFormData &AMultipartFormData);
    TRestAction *SetContentFile(const QString &AContentFile);

    // The request fails as aborted: before it goes out, where it would start; under way (only
    // its progress procedures still reach it then) at its next progress event.
    void Abort() { FAborted = true; }

    // Synchronous verbs release the action before they return (also by an exception);
    // queued verbs answer a handle on the request, finished at once when authentication
    // failed. Which forms report a failed authentication: the TRestVerb constants above.
    void Get(IRestResultPtr &ARestResult) { SyncVerb(KGetVerb, ARestResult); }
    void Get(const TRestResultProc &ARestProc) { SyncVerb(KGetVerb, ARestProc); }
    TRestActionHandle GetASync(const TRestResultProc &ARestProc) { return QueuedVerb(KGetVerb, ARestProc); }
    void Post(IRestResultPtr &ARestResult) { SyncVerb(KPostVerb, ARestResult); }
    void Post(const TRestResultProc &ARestProc) { SyncVerb(KPostVerb, ARestProc); }
    TRestActionHandle PostASync(const TRestResultProc &ARestProc) { return QueuedVerb(KPostVerb, ARestProc); }
    void Delete(IRestResultPtr &ARestResult) { SyncVerb(KDeleteVerb, ARestResult); }
    void Delete(const TRestResultProc &ARestProc) { SyncVerb(KDeleteVerb, ARestProc); }
    TRestActionHandle DeleteASync(const TRestResultProc &ARestProc) { return QueuedVerb(KDeleteVerb, ARestProc); }
    void Put(IRestResultPtr &ARestResult) { SyncVerb(KPutVerb, ARestResult); }
    void Put(const TRestResultProc &ARestProc) { SyncVerb(KPutVerb, ARestProc); }
    TRestActionHandle PutASync(const TRestResultProc &ARestProc) { return QueuedVerb(KPutVerb, ARestProc); }
    void Head(IRestResultPtr &ARestResult) { SyncVerb(KHeadVerb, ARestResult); }
    void Head(const TRestResultProc &ARestProc) { SyncVerb(KHeadVerb, ARestProc); }
    TRestActionHandle HeadASync(const TRestResultProc &ARestProc) { return QueuedVerb(KHeadVerb, ARestProc); }
    void Patch(IRestResultPtr &ARestResult) { SyncVerb(KPatchVerb, ARestResult); }
    void Patch(const TRestResultProc &ARestProc) { SyncVerb(KPatchVerb, ARestProc); }
    TRestActionHandle PatchASync(const TRestResultProc &ARestProc) { return QueuedVerb(KPatchVerb, ARestProc); }
    void Options(IRestResultPtr &ARestResult) { SyncVerb(KOptionsVerb, ARestResult); }
    void Options(const TRestResultProc &ARestProc) { SyncVerb(KOptionsVerb, ARestProc); }
    TRestActionHandle OptionsASync(const TRestResultProc &ARestProc) { return QueuedVerb(KOptionsVerb, ARestProc); }

    QString URL() const;

    const TRestConnectionSettings &Settings() const { return FSettings; }
    TAuthenticationMode AuthenticationMode() const { return FSettings.AuthenticationMode; }
    const QString &OAuth2TokenURI() const { return FSettings.OAuth2TokenURI; }
    const QString &ClientID() const { return FSettings.ClientID; }
    const QString &DeviceID() const { return FSettings.DeviceID; }
    const QString &Username() const { return FSettings.Username; }
    const QString &Password() const { return FSettings.Password; }
    const QString &Proto() const { return FSettings.Proto; }
    const QString &Server() const { return FSettings.Server; }
    int Port() const { return FSettings.Port; }
    const QString &Accept() const { return FSettings.Accept; }
    const QString &AcceptLanguage() const { return FSettings.AcceptLanguage; }
    const QString &RestRootURI() const { return FSettings.RestRootURI; }
    const QString &RestVersion() const { return FSettings.RestVersion; }
    const QString &RestURI() const { return FRestURI; }
    int LanguageID() const { return FSettings.LanguageID; }
    int SourceID() const { return FSourceID; }
    const TRestResultProc &ResultProc() const { return FResultProc; }
    const TRestResultProc &AbortProc() const { return FAbortProc; }
    const TProgressProc &ProgressProc() const { return FProgressProc; }
    const TProgressProc &SendProgressProc() const { return FSendProgressProc; }
    // The body in memory; a multipart body's file parts and what follows them are not in it.
    const QByteArray &ContentStream() const { return FContentStream; }
    // The whole body: the content stream, then the file parts read while it is sent.
    TBodyPieces BodyPieces() const;
    const QString &ContentFile() const { return FContentFile; }
    const QString &ContentType() const { return FContentType; }
    TRestActionType RestActionType() const { return FRestActionType; }
    const std::shared_ptr<IBusyManager> &BusyManager() const { return FBusyManager; }
    bool ShowProgressOnBusyController() const { return FShowProgressOnBusyController; }
    int LoadAction() const { return FLoadAction; }
    bool Aborted() const { return FAborted; }
    // Nobody waits for the outcome any more: the named caller is gone, or the request was
    // cancelled through its handle.
    bool Orphaned() const { return FCancelled || (FHasCaller && FCaller.isNull()); }
    void SetCancelled() { FCancelled = true; }
    // Hides the busy indicator, if any; a failure to hide is logged, never raised (the
    // request still has to end).
    void HideBusy();
    TvmHTTPClient *HttpCli() const { return FHTTPClient; }
    void SetHttpCli(TvmHTTPClient *AValue) { FHTTPClient = AValue; }
    const QString &LastErrorMessage() const { return FLastError.Text; }
    void SetLastErrorMessage(const QString &AValue) { FLastError = {AValue, 0}; }
    // The last transport failure with its code (set by the manager's error handler).
    const TTransportError &LastError() const { return FLastError; }
    void SetLastError(const TTransportError &AValue) { FLastError = AValue; }

    // A progress procedure or the busy indicator's progress waits for the transfer's progress
    // (and a progress procedure may abort the request there).
    bool WatchesProgress() const
    {
        return FProgressProc || FSendProgressProc || (FShowProgressOnBusyController && FBusyManager);
    }
    // True when the body is the file ContentFile rather than the content stream.
    bool SendsContentFile() const;
    // How often the manager has queued this action again after an OAuth2 401.
    int FOAuth2Repeats = 0;
    // The device a queued request reads its body from: the body's pieces themselves, not a copy.
    QIODevice *SendBuffer();

private:
    template <class TField, class TValue> TRestAction *Store(TField &AField, const TValue &AValue)
    {
        AField = AValue;
        return this;
    }
    void SyncVerb(const TRestVerb &AVerb, IRestResultPtr &ARestResult);
    void SyncVerb(const TRestVerb &AVerb, const TRestResultProc &ARestProc);
    TRestActionHandle QueuedVerb(const TRestVerb &AVerb, const TRestResultProc &ARestProc);
    // Runs the request, repeating it once after an OAuth2 401; false when authentication failed.
    bool Run(TRestActionType AType, IRestResultPtr &ARestResult);

    TRestConnectionSettings FSettings;
    TRestResultProc FResultProc;
    TRestResultProc FAbortProc;
    QByteArray FContentStream;
    // What follows the content stream: a multipart body from its first file part on.
    TBodyPieces FContentPieces;
    QString FContentFile;
    QString FContentType;
    int FSourceID = 0;
    TStandardQueryParams FStandardQueryParams;
    TQueryParamsProc FQueryParamsProc;
    QString FRestURI;
    // Owned copies of the path arguments, released in the destructor.
    TConstArray FArgs;
    // Not counted: the manager deletes every action it still holds when it is destroyed.
    IRestActionManager *FRestActionManager;
    TRestActionType FRestActionType = ratUnknown;
    std::shared_ptr<IBusyManager> FBusyManager;
    bool FShowProgressOnBusyController = false;
    int FLoadAction = 0;
    TProgressProc FProgressProc;
    TProgressProc FSendProgressProc;
    bool FAborted = false;
    bool FHasCaller = false;
    QPointer<QObject> FCaller;
    bool FCancelled = false;
    // What the handles of a queued request watch; it goes with the action.
    std::shared_ptr<TRestAction *const> FSelf;
    TvmHTTPClient *FHTTPClient = nullptr;
    TTransportError FLastError;
    std::unique_ptr<TvmBodyStream> FSendBuffer;
};

class IRestActionManager
{
public:
    virtual ~IRestActionManager() = default;

    virtual TRestAction *CreateRestAction() = 0;
    virtual void EnqueueAction(TRestAction *AAction) = 0;
    // Ends a queued action at once (TRestActionHandle::Abort).
    virtual void AbortAction(TRestAction *AAction) = 0;
    virtual IRestResultPtr ExecuteAction(TRestAction *AAction) = 0;
    virtual bool EnsureAuthenticated(TRestAction *AAction, IRestResultPtr &ARestResult) = 0;
    virtual void ClearCredentials() = 0;
    // What a new request copies.
    virtual const TRestConnectionSettings &GetConnectionSettings() const = 0;

    virtual void SetAuthenticationMode(TAuthenticationMode AValue) = 0;
    virtual void SetClientID(const QString &AValue) = 0;
    virtual void SetDeviceID(const QString &AValue) = 0;
    virtual void SetUsername(const QString &AValue) = 0;
    virtual void SetPassword(const QString &AValue) = 0;
    virtual void SetProto(const QString &AValue) = 0;
    virtual void SetServer(const QString &AValue) = 0;
    virtual void SetPort(int AValue) = 0;
    virtual void SetAccept(const QString &AValue) = 0;
    virtual void SetAcceptLanguage(const QString &AValue) = 0;
    virtual void SetRestRootURI(const QString &AValue) = 0;
    virtual void SetLanguageID(int AValue) = 0;
    virtual void SetActiveDatabaseID(const TNullableInt64 &AValue) = 0;
    virtual void SetActiveHerdID(const TNullableInt64 &AValue) = 0;
    virtual void SetRestVersion(const QString &AValue) = 0;
    virtual void SetOAuth2TokenURI(const QString &AValue) = 0;
    virtual void SetOAuth2Failed(const TOAuth2Failed &AValue) = 0;
    virtual void SetOAuth2AccessToken(const QString &AValue) = 0;
    virtual void SetConnectionError(const TConnectionError &AValue) = 0;
    virtual void SetServerExceptionProc(const TServerExceptionProc &AValue) = 0;
    virtual void SetServerErrorProc(const TServerErrorProc &AValue) = 0;

    virtual TAuthenticationMode GetAuthenticationMode() const = 0;
    virtual QString GetClientID() const = 0;
    virtual QString GetDeviceID() const = 0;
    virtual QString GetUsername() const = 0;
    virtual QString GetPassword() const = 0;
    virtual QString GetProto() const = 0;
    virtual QString GetServer() const = 0;
    virtual int GetPort() const = 0;
    // The manager's own list, for the caller to fill.
    virtual QStringList &GetAcceptedInvalidSLLCertificateHosts() = 0;
    virtual QString GetAccept() const = 0;
    virtual QString GetAcceptLanguage() const = 0;
    virtual QString GetRestRootURI() const = 0;
    virtual int GetLanguageID() const = 0;
    virtual TNullableInt64 GetActiveDatabaseID() const = 0;
    virtual TNullableInt64 GetActiveHerdID() const = 0;
    virtual QString GetRestVersion() const = 0;
    virtual QString GetOAuth2TokenURI() const = 0;
    virtual TOAuth2Failed GetOAuth2Failed() const = 0;
    virtual QString GetOAuth2AccessToken() const = 0;
    virtual TConnectionError GetConnectionError() const = 0;
    virtual TServerExceptionProc GetServerExceptionProc() const = 0;
    virtual TServerErrorProc GetServerErrorProc() const = 0;

    virtual void HandleServerError(const IRestResultPtr &ARestResult) = 0;
};

// The REST engine: connection settings, a pool of ten connections (one always kept free
// for synchronous calls), the queue of asynchronous requests and the reply decoding.
// Every operation and handler runs on the main thread.
class TBaseRestActionManager : public virtual IRestActionManager
{
public:
    static constexpr int ConnectionCount = 10;

    TBaseRestActionManager();
    // Aborts transfers in flight and deletes every action still held; no handler runs after.
    ~TBaseRestActionManager() override;

    TRestAction *CreateRestAction() override;
    void EnqueueAction(TRestAction *AAction) override;
    void AbortAction(TRestAction *AAction) override;
    IRestResultPtr ExecuteAction(TRestAction *AAction) override;
    bool EnsureAuthenticated(TRestAction *AAction, IRestResultPtr &ARestResult) override;
    void ClearCredentials() override;

    void SetAuthenticationMode(TAuthenticationMode AValue) override { FSettings.AuthenticationMode = AValue; }
    void SetClientID(const QString &AValue) override { FSettings.ClientID = AValue; }
    void SetDeviceID(const QString &AValue) override { FSettings.DeviceID = AValue; }
    void SetUsername(const QString &AValue) override { FSettings.Username = AValue; }
    void SetPassword(const QString &AValue) override { FSettings.Password = AValue; }
    void SetProto(const QString &AValue) override { FSettings.Proto = AValue; }
    void SetServer(const QString &AValue) override { FSettings.Server = AValue; }
    void SetPort(int AValue) override { FSettings.Port = AValue; }
    void SetAccept(const QString &AValue) override { FSettings.Accept = AValue; }
    void SetAcceptLanguage(const QString &AValue) override { FSettings.AcceptLanguage = AValue; }
    void SetRestRootURI(const QString &AValue) override { FSettings.RestRootURI = AValue; }
    void SetLanguageID(int AValue) override { FSettings.LanguageID = AValue; }
    void SetActiveDatabaseID(const TNullableInt64 &AValue) override { FSettings.ActiveDatabaseID = AValue; }
    void SetActiveHerdID(const TNullableInt64 &AValue) override { FSettings.ActiveHerdID = AValue; }
    void SetRestVersion(const QString &AValue) override { FSettings.RestVersion = AValue; }
    void SetOAuth2TokenURI(const QString &AValue) override { FSettings.OAuth2TokenURI = AValue; }
    void SetOAuth2Failed(const TOAuth2Failed &AValue) override { FOAuth2Failed = AValue; }
    void SetOAuth2AccessToken(const QString &AValue) override { FOAuth2AccessToken = AValue; }
    void SetConnectionError(const TConnectionError &AValue) override { FConnectionError = AValue; }
    void SetServerExceptionProc(const TServerExceptionProc &AValue) override { FServerExceptionProc = AValue; }
    void SetServerErrorProc(const TServerErrorProc &AValue) override { FServerErrorProc = AValue; }

    TAuthenticationMode GetAuthenticationMode() const override { return FSettings.AuthenticationMode; }
    QString GetClientID() const override { return FSettings.ClientID; }
    QString GetDeviceID() const override { return FSettings.DeviceID; }
    QString GetUsername() const override { return FSettings.Username; }
    QString GetPassword() const override { return FSettings.Password; }
    QString GetProto() const override { return FSettings.Proto; }
    QString GetServer() const override { return FSettings.Server; }
    int GetPort() const override { return FSettings.Port; }
    QStringList &GetAcceptedInvalidSLLCertificateHosts() override { return FAcceptedInvalidSLLCertificateHosts; }
    QString GetAccept() const override { return FSettings.Accept; }
    QString GetAcceptLanguage() const override { return FSettings.AcceptLanguage; }
    QString GetRestRootURI() const override { return FSettings.RestRootURI; }
    int GetLanguageID() const override { return FSettings.LanguageID; }
    TNullableInt64 GetActiveDatabaseID() const override { return FSettings.ActiveDatabaseID; }
    TNullableInt64 GetActiveHerdID() const override { return FSettings.ActiveHerdID; }
    QString GetRestVersion() const override { return FSettings.RestVersion; }
    QString GetOAuth2TokenURI() const override { return FSettings.OAuth2TokenURI; }
    TOAuth2Failed GetOAuth2Failed() const override { return FOAuth2Failed; }
    QString GetOAuth2AccessToken() const override { return FOAuth2AccessToken; }
    TConnectionError GetConnectionError() const override { return FConnectionError; }
    TServerExceptionProc GetServerExceptionProc() const override { return FServerExceptionProc; }
    TServerErrorProc GetServerErrorProc() const override { return FServerErrorProc; }

    const TRestConnectionSettings &GetConnectionSettings() const override { return FSettings; }

    void HandleServerError(const IRestResultPtr &ARestResult) override;

    virtual bool RequestOAuth2Token(TRestAction *AAction, IRestResultPtr &ARestResult);
    virtual QString GetUserAgent() const;

    // Milliseconds every pooled connection allows a transfer to go without sending or
    // receiving anything; tests lower it.
    void SetResponseTimeout(int AMilliseconds);

    // Observation for tests and diagnostics.
    int FreeConnectionCount() const { return static_cast<int>(FFreeConnections.size()); }
    int QueuedActionCount() const { return static_cast<int>(FActionQueue.size()); }
    int TrackedConnectionCount() const { return static_cast<int>(FConnections.size()); }
    QString OAuth2RefreshToken() const { return FOAuth2RefreshToken; }

private:
    void ProcessActionQueue();
    void StartAction(TRestAction *AAction, TvmHTTPClient *AConnection);
    // Asynchronous with the completion handler, or synchronous without it; both report errors
    // here, and progress when the action watches it.
    void InstallHandlers(TvmHTTPClient *AConnection, const TRestAction *AAction, bool AQueued);
    TNetHeaders AuthorizationHeaders(const TRestAction *AAction) const;
    void PrepareConnection(TvmHTTPClient *AConnection, TRestAction *AAction);
    // Takes the connection back: no action, no dictionary entry, on the free stack.
    void ReleaseConnection(TvmHTTPClient *AConnection);
    // The most recently returned free connection.
    TvmHTTPClient *TakeConnection();
    // Loads a result from the response; a body that cannot be decoded gives an unsuccessful
    // result carrying the decoder's message instead of an exception.
    IRestResultPtr LoadResult(const THTTPResponse *AResponse) const;
    // False when a server-exception procedure is installed but the body is not a JSON object.
    bool HandleServerException(const IRestResultPtr &ARestResult);
    // The end of a queued action: deliver, report, return the connection, release, pump.
    void FinishQueued(TvmHTTPClient *AConnection, TRestAction *AAction, const IRestResultPtr &ARestResult);
    // A transfer that ended, or could not start, without a response: a synchronous run goes on
    // with none, a queued action finishes with the "Unable to connect to server." result.
    void TransferFailed(TvmHTTPClient *AConnection, TRestAction *AAction, const TTransportError &AError);

    // The connection events: main thread, handed over by the transport while its worker waits.
    void HTTPClientRequestCompleted(TvmHTTPClient *ASender, const IHTTPResponse &AResponse);
    void HTTPClientRequestError(TvmHTTPClient *ASender, const QString &AError);
    // ASender is the connection's inner client, the key of FConnections.
    void HTTPClientReceiveData(const void *ASender, qint64 AContentLength, qint64 AReadCount, bool &AAbort);
    void HTTPClientSendData(const void *ASender, qint64 AContentLength, qint64 ASentCount, bool &AAbort);

    std::vector<std::unique_ptr<TvmHTTPClient>> FAllConnections;
    // Stack of free connections: the last pushed is taken first.
    std::vector<TvmHTTPClient *> FFreeConnections;
    // Inner client of a busy connection -> the action it serves; an entry lives as long as the request.
    QHash<const void *, TRestAction *> FConnections;
    TRestConnectionSettings FSettings;
    QStringList FAcceptedInvalidSLLCertificateHosts;
    QQueue<TRestAction *> FActionQueue;
    bool FBusy = false;
    QString FOAuth2AccessToken;
    // Recorded from the token reply; nothing reads it.
    QDateTime FOAuth2ExpireDateTime;
    QString FOAuth2RefreshToken;
    TOAuth2Failed FOAuth2Failed;
    TConnectionError FConnectionError;
    TServerExceptionProc FServerExceptionProc;
    TServerErrorProc FServerErrorProc;
    // The last Basic header value and the credentials it encodes.
    mutable QString FBasicUsername;
    mutable QString FBasicPassword;
    mutable QString FBasicHeaderValue;
};
