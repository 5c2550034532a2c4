#include "RestServer.ActionManager.h"

#include "RestServer.HTTPClient.h"
#include "RestServer.RestResult.h"
#include "SysUtils.Format.h"
#include "uMultipartFormData.h"
#include "uSO.h"

#include <QUrl>
#include <QtDebug>

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

// Runs a clean-up when the scope ends, also by an exception.
template <class F> class TFinally
{
public:
    explicit TFinally(F AFunc) : FFunc(std::move(AFunc)) {}
    ~TFinally() { FFunc(); }
    TFinally(const TFinally &) = delete;
    TFinally &operator=(const TFinally &) = delete;

private:
    F FFunc;
};

QString ReplaceNoCase(QString AText, const QString &AWhat, const QString &AWith)
{
    return AText.replace(AWhat, AWith, Qt::CaseInsensitive);
}

// The unsuccessful result of a request that produced no usable reply: the transfer never
// started, or its body could not be decoded. Like a transport failure it reads status 0.
class TRestFailureResult : public IRestResult
{
public:
    explicit TRestFailureResult(const QString &AMessage) : FContent(AMessage) {}
    void LoadFromResponse(const THTTPResponse *) override {}
    int GetErrorCode() const override { return 0; }
    bool GetSuccessful() const override { return false; }
    QString GetURL() const override { return QString(); }
    int GetHTTPStatus() const override { return 0; }
    QString GetHTTPStatusMsg() const override { return QString(); }
    QString GetContentType() const override { return QString(); }
    qint64 GetContentLength() const override { return 0; }
    QString GetContent() const override { return FContent; }
    QBuffer *GetContentStream() override { return &FContentStream; }
    bool GetErrorHandled() const override { return FErrorHandled; }
    void SetErrorHandled(bool AValue) override { FErrorHandled = AValue; }
    QString GetTransportError() const override { return QString(); }
    int GetTransportErrorCode() const override { return 0; }

private:
    QString FContent;
    QBuffer FContentStream;
    bool FErrorHandled = false;
};

// The request of the action's type on the connection: a POST sends the file ContentFile or
// the body, PUT and PATCH the body, the other methods none. A type without a method sends
// nothing and answers no response.
IHTTPResponse SendRequest(TvmHTTPClient &AConnection, TRestAction &AAction, const std::function<QIODevice *()> &ABody,
                          const TNetHeaders &AHeaders)
{
    const QString url = AAction.URL();
    switch (AAction.RestActionType()) {
    case ratGet:
    case ratGetASync:
        return AConnection.Get(url, AHeaders);
    case ratPost:
    case ratPostASync:
        return AAction.SendsContentFile() ? AConnection.Post(url, AAction.ContentFile(), AHeaders)
                                          : AConnection.Post(url, ABody(), AHeaders);
    case ratDelete:
    case ratDeleteASync:
        return AConnection.Delete(url, AHeaders);
    case ratPut:
    case ratPutASync:
        return AConnection.Put(url, ABody(), AHeaders);
    case ratHead:
    case ratHeadASync:
        return AConnection.Head(url, AHeaders);
    case ratPatch:
    case ratPatchASync:
        return AConnection.Patch(url, ABody(), AHeaders);
    case ratOptions:
    case ratOptionsASync:
        return AConnection.Options(url, AHeaders);
    case ratUnknown:
        break;
    }
    return nullptr;
}

// "Unable to connect to server.", with the transport's own account of the failure if any.
IRestResultPtr NoResponseResult(const TTransportError &AError = {})
{
    auto result = std::make_shared<TRestResult>();
    result->LoadFromResponse(nullptr);
    result->SetTransportError(AError);
    return result;
}

} // namespace

void IQueryParams::Add(const QString &AKey, const QString &AValue)
{
    if (FItems.contains(AKey))
        throw EListError(QStringLiteral("Duplicates not allowed"));
    FItems.insert(AKey, AValue);
}

QList<QPair<QString, QString>> IQueryParams::Pairs() const
{
    QList<QPair<QString, QString>> pairs;
    for (auto it = FItems.cbegin(); it != FItems.cend(); ++it)
        pairs.append({it.key(), it.value()});
    return pairs;
}

QString FormatURIPart(const QString &AText, bool ALeadingSlash, bool ATrailingSlash)
{
    if (AText.isEmpty())
        return AText;
    QString result = AText;
    const QChar slash = QLatin1Char('/');
    if (ALeadingSlash) {
        if (!result.startsWith(slash))
            result.prepend(slash);
    } else if (result.startsWith(slash))
        result.remove(0, 1);
    if (ATrailingSlash) {
        if (!result.endsWith(slash))
            result.append(slash);
    } else if (result.endsWith(slash))
        result.chop(1);
    return result;
}

QString EncodeFormValue(const QString &AText)
{
    static const QByteArray keep = QByteArrayLiteral("!$'()*-.@_");
    QString result;
    const QByteArray utf8 = AText.toUtf8();
    for (const char ch : utf8) {
        const auto byte = static_cast<unsigned char>(ch);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            keep.contains(ch))
            result.append(QLatin1Char(ch));
        else if (byte == ' ')
            result.append(QLatin1Char('+'));
        else
            result.append(QStringLiteral("%%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper());
    }
    return result;
}

QString EncodeQueryComponent(const QString &AText)
{
    // RFC 3986 unreserved characters stay, every other byte of the UTF-8 form is escaped.
    return QString::fromLatin1(QUrl::toPercentEncoding(AText));
}

TRestAction::TRestAction(IRestActionManager *ARestActionManager)
    : FSettings(ARestActionManager->GetConnectionSettings()), FRestActionManager(ARestActionManager)
{}

TRestAction::~TRestAction()
{
    FinalizeConstArray(FArgs);
}

TRestAction *TRestAction::SetCaller(QObject *ACaller)
{
    FHasCaller = ACaller != nullptr;
    FCaller = ACaller;
    return this;
}

TRestAction *TRestAction::SetRestURI(const QString &ARestURI)
{
    FRestURI = ARestURI;
    if (!FSettings.RestRootURI.isEmpty() && FRestURI.startsWith(FSettings.RestRootURI, Qt::CaseSensitive))
        FRestURI.remove(0, FSettings.RestRootURI.size());
    return this;
}

TRestAction *TRestAction::SetRestURIArgs(std::initializer_list<TVarRec> AArgs)
{
    FinalizeConstArray(FArgs);
    FArgs = CreateConstArray(AArgs);
    return this;
}

TRestAction *TRestAction::SetURI(const QString &AURI)
{
    const QUrl url(AURI, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw EConvertError(QStringLiteral("Invalid URL: \"%1\"").arg(AURI));
    FSettings.Proto = url.scheme() + QStringLiteral("://");
    FSettings.Server = url.host();
    const int defaultPort = url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    FSettings.Port = url.port(defaultPort);
    FSettings.RestRootURI.clear();
    return SetRestURI(url.path(QUrl::FullyEncoded));
}

TRestAction *TRestAction::SetBusyManager(const std::shared_ptr<IBusyManager> &ABusyManager)
{
    FBusyManager = ABusyManager;
    if (FBusyManager)
        FBusyManager->ShowBusy(QString(), QString(), 0, nullptr);
    return this;
}

TRestAction *TRestAction::SetContent(const QString &AContent)
{
    return SetContentBytes(AContent.toUtf8());
}

TRestAction *TRestAction::SetContentBytes(QByteArray AContent)
{
    FContentStream = std::move(AContent);
    FContentPieces.Clear();
    return this;
}

TRestAction *TRestAction::SetContentPieces(TBodyPieces APieces)
{
    FContentStream.clear();
    FContentPieces = std::move(APieces);
    return this;
}

TRestAction *TRestAction::SetContentJson(const QString &AContent)
{
    SetContent(AContent);
    FContentType = QStringLiteral("application/json");
    return this;
}

TRestAction *TRestAction::SetContentJson(TSerializableObject *ASerializbleObject)
{
    SetContentBytes(Serialize::ToJsonUtf8(ASerializbleObject, true, false));
    FContentType = QStringLiteral("application/json");
    return this;
}

TRestAction *TRestAction::SetContentXWWWForm(const QString &AContent)
{
    SetContent(AContent);
    FContentType = QStringLiteral("application/x-www-form-urlencoded");
    return this;
}

TRestAction *TRestAction::SetContentXWWWForm(const IQueryParams &ANameValues)
{
    // Keys are encoded like values, so no item needs quoting.
    QStringList items;
    for (const auto &pair : ANameValues.Pairs())
        items.append(EncodeFormValue(pair.first) + QLatin1Char('=') + EncodeFormValue(pair.second));
    return SetContentXWWWForm(items.join(QLatin1Char('&')));
}

TRestAction *TRestAction::SetContentMultipart(TvmMultipartFormData &AMultipartFormData)
{
    // Appended at the current end: a text set before stays in front of the body. Its bytes up
    // to the first file part join the content stream; the rest is read while it is sent.
    for (const TBodyPiece &piece : AMultipartFormData.Pieces().Items()) {
        if (FContentPieces.IsEmpty() && !piece.IsFile())
            FContentStream.append(piece.Bytes);
        else
            FContentPieces.Append(piece);
    }
    FContentType = QStringLiteral("multipart/form-data; boundary=") + AMultipartFormData.Boundary();
    return this;
}

TRestAction *TRestAction::SetContentFile(const QString &AContentFile)
{
    FContentFile = AContentFile;
    FContentType = QStringLiteral("application/octet-stream");
    return this;
}

TBodyPieces TRestAction::BodyPieces() const
{
    TBodyPieces pieces;
    pieces.AppendBytes(FContentStream);
    for (const TBodyPiece &piece : FContentPieces.Items())
        pieces.Append(piece);
    return pieces;
}

QIODevice *TRestAction::SendBuffer()
{
    FSendBuffer = std::make_unique<TvmBodyStream>(BodyPieces());
    FSendBuffer->open(QIODevice::ReadOnly);
    return FSendBuffer.get();
}

bool TRestAction::SendsContentFile() const
{
    return FContentType == QStringLiteral("application/octet-stream") && !FContentFile.isEmpty();
}

QString TRestAction::URL() const
{
    const QString portText = FSettings.Port == 80 ? QString() : QLatin1Char(':') + QString::number(FSettings.Port);
    QString path = FormatURIPart(FSettings.RestRootURI, true, false) +
                   FormatURIPart(FSettings.RestVersion, true, false) + FormatURIPart(FRestURI, true, false);

    // Most paths carry no placeholder; searching them for one would cost every request.
    if (path.contains(QLatin1Char('<'))) {
        const TNullableInt64 database = FRestActionManager->GetActiveDatabaseID();
        path = database.HasValue() ? ReplaceNoCase(path, QStringLiteral("<dbid>"), QString::number(database.Value()))
                                   : ReplaceNoCase(path, QStringLiteral("<dbid>/"), QString());
        const TNullableInt64 herd = FRestActionManager->GetActiveHerdID();
        path = herd.HasValue() ? ReplaceNoCase(path, QStringLiteral("<herdid>"), QString::number(herd.Value()))
                               : ReplaceNoCase(path, QStringLiteral("<herdid>/"), QString());
    }

    IQueryParams params;
    if (FSettings.LanguageID > 0)
        params.Add(QStringLiteral("language"), QString::number(FSettings.LanguageID));
    if (FSourceID > 0)
        params.Add(QStringLiteral("sourceid"), QString::number(FSourceID));
    if (!FSettings.DeviceID.isEmpty())
        params.Add(QStringLiteral("deviceid"), FSettings.DeviceID);
    if (FStandardQueryParams.count(sqpActiveOnly))
        params.Add(QStringLiteral("activeonly"), QStringLiteral("activeonly"));
    if (FQueryParamsProc)
        FQueryParamsProc(params);

    // The format routine sees the path only; the query is encoded instead, so a "%" in a
    // value can neither break the format nor smuggle in a directive.
    // Without a directive the format routine would only copy the path.
    QString url =
        FSettings.Proto + FSettings.Server + portText + (path.contains(QLatin1Char('%')) ? Format(path, FArgs) : path);
    if (params.Count() > 0) {
        url += url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
        QStringList items;
        for (const auto &pair : params.Pairs())
            items.append(EncodeQueryComponent(pair.first) + QLatin1Char('=') + EncodeQueryComponent(pair.second));
        url += items.join(QLatin1Char('&'));
    }
    return url;
}

void TRestAction::HideBusy()
{
    // Runs while the action is released, possibly during unwinding: nothing may escape.
    try {
        if (FBusyManager)
            FBusyManager->HideBusy();
    } catch (...) {
        qWarning("Busy indicator: %s", qUtf8Printable(ExceptionMessage(std::current_exception())));
    }
}

bool TRestAction::Run(TRestActionType AType, IRestResultPtr &ARestResult)
{
    // One repetition after an OAuth2 401: a second 401 is the caller's result.
    for (int attempt = 0;; ++attempt) {
        if (!FRestActionManager->EnsureAuthenticated(this, ARestResult))
            return false;
        FRestActionType = AType;
        ARestResult = FRestActionManager->ExecuteAction(this);
        if (attempt == 0 && FSettings.AuthenticationMode == amOAuth2 && ARestResult &&
            ARestResult->GetHTTPStatus() == 401) {
            FRestActionManager->ClearCredentials();
            continue;
        }
        return true;
    }
}

void TRestAction::SyncVerb(const TRestVerb &AVerb, IRestResultPtr &ARestResult)
{
    // Every road, the failed authentication and an exception included, hides and releases.
    TFinally release([this] {
        HideBusy();
        delete this;
    });
    ARestResult.reset();
    Run(AVerb.Sync, ARestResult);
}

void TRestAction::SyncVerb(const TRestVerb &AVerb, const TRestResultProc &ARestProc)
{
    TFinally release([this] {
        HideBusy();
        delete this;
    });
    IRestResultPtr result;
    if ((!Run(AVerb.Sync, result) && !AVerb.SyncReportsAuthFailure) || Orphaned())
        return;
    if (!result)
        result = NoResponseResult();
    if (ARestProc)
        ARestProc(result);
    if (!result->GetSuccessful() && !result->GetErrorHandled())
        FRestActionManager->HandleServerError(result);
}

void TRestActionHandle::Abort() const
{
    if (const auto action = FAction.lock())
        (*action)->FRestActionManager->AbortAction(*action);
}

TRestActionHandle TRestAction::QueuedVerb(const TRestVerb &AVerb, const TRestResultProc &ARestProc)
{
    IRestResultPtr tokenResult;
    bool authenticated = false;
    try {
        authenticated = FRestActionManager->EnsureAuthenticated(this, tokenResult);
    } catch (...) {
        HideBusy();
        delete this;
        throw;
    }
    if (authenticated) {
        FResultProc = ARestProc;
        FRestActionType = AVerb.Queued;
        FSelf = std::make_shared<TRestAction *const>(this);
        // Made before the pump runs: a request that fails to start ends before this returns.
        TRestActionHandle handle(FSelf);
        FRestActionManager->EnqueueAction(this);
        return handle;
    }
    TFinally release([this] {
        HideBusy();
        delete this;
    });
    if (AVerb.QueuedReportsAuthFailure && ARestProc && !Orphaned())
        ARestProc(NoResponseResult());
    return {};
}

TBaseRestActionManager::TBaseRestActionManager()
{
    while (FFreeConnections.size() < ConnectionCount) {
        auto connection = std::make_unique<TvmHTTPClient>();
        connection->SetAcceptEncoding(QStringLiteral("gzip, deflate"));
        connection->SetUserAgent(GetUserAgent());
        FFreeConnections.push_back(connection.get());
        FAllConnections.push_back(std::move(connection));
    }
}

TBaseRestActionManager::~TBaseRestActionManager()
{
    // No handler may reach this object again: detach them, then let every connection abort
    // its transfer, drop its pending hand-over and join its worker.
    for (const auto &connection : FAllConnections) {
        connection->OnRequestCompleted = nullptr;
        connection->OnRequestError = nullptr;
        connection->OnReceiveData = nullptr;
        connection->OnSendData = nullptr;
    }
    std::vector<TRestAction *> inFlight;
    for (const auto &connection : FAllConnections)
        if (auto *action = static_cast<TRestAction *>(connection->Tag))
            inFlight.push_back(action);
    FFreeConnections.clear();
    FConnections.clear();
    FAllConnections.clear();
    for (TRestAction *action : inFlight)
        delete action;
    while (!FActionQueue.isEmpty())
        delete FActionQueue.dequeue();
}

QString TBaseRestActionManager::GetUserAgent() const
{
    return QStringLiteral("VELMORA-Tarn Rest Client");
}

TRestAction *TBaseRestActionManager::CreateRestAction()
{
    return new TRestAction(this);
}

void TBaseRestActionManager::ClearCredentials()
{
    FOAuth2AccessToken.clear();
    FOAuth2ExpireDateTime = QDateTime();
    FOAuth2RefreshToken.clear();
    FSettings.Username.clear();
    FSettings.Password.clear();
    FBasicUsername.clear();
    FBasicPassword.clear();
    FBasicHeaderValue = QString();
}

bool TBaseRestActionManager::EnsureAuthenticated(TRestAction *AAction, IRestResultPtr &ARestResult)
{
    if (AAction->AuthenticationMode() != amOAuth2 || !FOAuth2AccessToken.isEmpty())
        return true;
    return RequestOAuth2Token(AAction, ARestResult);
}

void TBaseRestActionManager::SetResponseTimeout(int AMilliseconds)
{
    for (const auto &connection : FAllConnections)
        connection->SetResponseTimeout(AMilliseconds);
}

TNetHeaders TBaseRestActionManager::AuthorizationHeaders(const TRestAction *AAction) const
{
    TNetHeaders headers;
    if (AAction->AuthenticationMode() == amBasic) {
        // Every action of a session carries the same credentials: encode them once.
        if (FBasicHeaderValue.isNull() || AAction->Username() != FBasicUsername ||
            AAction->Password() != FBasicPassword) {
            const QByteArray credentials = (AAction->Username() + QLatin1Char(':') + AAction->Password()).toUtf8();
            FBasicUsername = AAction->Username();
            FBasicPassword = AAction->Password();
            FBasicHeaderValue = QStringLiteral("Basic ") + QString::fromLatin1(credentials.toBase64());
        }
        headers.append({QStringLiteral("Authorization"), FBasicHeaderValue});
    } else if (AAction->AuthenticationMode() == amOAuth2 && !FOAuth2AccessToken.isEmpty())
        headers.append({QStringLiteral("Authorization"), QStringLiteral("Bearer ") + FOAuth2AccessToken});
    return headers;
}

void TBaseRestActionManager::InstallHandlers(TvmHTTPClient *AConnection, const TRestAction *AAction, bool AQueued)
{
    AConnection->SetAsynchronous(AQueued);
    // A synchronous run takes the response from the verb itself.
    AConnection->OnRequestCompleted = nullptr;
    if (AQueued)
        AConnection->OnRequestCompleted = [this](TvmHTTPClient *ASender, const IHTTPResponse &AResponse) {
            HTTPClientRequestCompleted(ASender, AResponse);
        };
    // Every progress event stops the transfer until the main thread has answered it: a request
    // that nobody watches (no progress procedure, no progress on the busy indicator) has none.
    AConnection->OnReceiveData = nullptr;
    AConnection->OnSendData = nullptr;
    if (AAction->WatchesProgress()) {
        AConnection->OnReceiveData = [this](TCurlHTTPClient *ASender, qint64 AContentLength, qint64 AReadCount,
                                            bool &AAbort) {
            HTTPClientReceiveData(ASender, AContentLength, AReadCount, AAbort);
        };
        AConnection->OnSendData = [this](TCurlHTTPClient *ASender, qint64 AContentLength, qint64 ASentCount,
                                         bool &AAbort) {
            HTTPClientSendData(ASender, AContentLength, ASentCount, AAbort);
        };
    }
    AConnection->OnRequestError = [this](TvmHTTPClient *ASender, const QString &AError) {
        HTTPClientRequestError(ASender, AError);
    };
}

void TBaseRestActionManager::PrepareConnection(TvmHTTPClient *AConnection, TRestAction *AAction)
{
    AConnection->AcceptedInvalidSLLCertificateHosts() = FAcceptedInvalidSLLCertificateHosts;
    AConnection->Tag = AAction;
    FConnections.insert(AConnection->HTTPClient(), AAction);
    AConnection->SetContentType(AAction->ContentType());
    AConnection->SetAccept(AAction->Accept());
    AConnection->SetAcceptLanguage(AAction->AcceptLanguage());
}

void TBaseRestActionManager::ReleaseConnection(TvmHTTPClient *AConnection)
{
    FConnections.remove(AConnection->HTTPClient());
    AConnection->Tag = nullptr;
    if (std::find(FFreeConnections.begin(), FFreeConnections.end(), AConnection) == FFreeConnections.end())
        FFreeConnections.push_back(AConnection);
}

TvmHTTPClient *TBaseRestActionManager::TakeConnection()
{
    TvmHTTPClient *connection = FFreeConnections.back();
    FFreeConnections.pop_back();
    return connection;
}

IRestResultPtr TBaseRestActionManager::LoadResult(const THTTPResponse *AResponse) const
{
    auto result = std::make_shared<TRestResult>();
    try {
        result->LoadFromResponse(AResponse);
    } catch (...) {
        return std::make_shared<TRestFailureResult>(ExceptionMessage(std::current_exception()));
    }
    return result;
}

IRestResultPtr TBaseRestActionManager::ExecuteAction(TRestAction *AAction)
{
    if (FFreeConnections.empty())
        throw EListError(QStringLiteral("No free connection for a synchronous request"));
    // Synchronous requests read the body through a device of their own.
    TvmBodyStream source(AAction->BodyPieces());
    source.open(QIODevice::ReadOnly);
    TvmHTTPClient *connection = TakeConnection();
    TFinally giveBack([this, connection] { ReleaseConnection(connection); });

    InstallHandlers(connection, AAction, false);
    const auto headers = AuthorizationHeaders(AAction);
    PrepareConnection(connection, AAction);

    // As in the pump: an action aborted before it goes out fails without going out.
    IHTTPResponse response;
    if (AAction->Aborted())
        TransferFailed(connection, AAction, RequestAbortedError());
    else
        response = SendRequest(
            *connection, *AAction, [&source] { return &source; }, headers);

    IRestResultPtr result = response ? LoadResult(response.get()) : NoResponseResult(AAction->LastError());
    if (response && response->StatusCode == 500)
        HandleServerException(result);
    // Clears the texts receive progress wrote and shows the indicator again if an error
    // handler hid it; the verb hides it right after.
    if (AAction->BusyManager())
        AAction->BusyManager()->ShowBusy(QString(), QString(), 0, nullptr);
    return result;
}

void TBaseRestActionManager::EnqueueAction(TRestAction *AAction)
{
    FActionQueue.enqueue(AAction);
    ProcessActionQueue();
}

void TBaseRestActionManager::AbortAction(TRestAction *AAction)
{
    AAction->Abort();
    AAction->SetCancelled();
    if (FActionQueue.removeOne(AAction)) {
        // It never started, so it ends here: it holds no connection.
        AAction->HideBusy();
        delete AAction;
        return;
    }
    // Under way: the transport reports the end, and the action finishes silently there.
    if (TvmHTTPClient *connection = AAction->HttpCli(); connection && connection->Tag == AAction)
        connection->CancelRequests();
}

void TBaseRestActionManager::ProcessActionQueue()
{
    if (FBusy)
        return;
    FBusy = true;
    TFinally idle([this] { FBusy = false; });
    // One connection always stays free for synchronous requests.
    while (!FActionQueue.isEmpty() && FFreeConnections.size() > 1) {
        TRestAction *action = FActionQueue.dequeue();
        TvmHTTPClient *connection = TakeConnection();
        try {
            StartAction(action, connection);
        } catch (...) {
            // The request never started: it ends here like a failed transfer.
            action->SetLastErrorMessage(ExceptionMessage(std::current_exception()));
            FinishQueued(connection, action, std::make_shared<TRestFailureResult>(action->LastErrorMessage()));
        }
    }
}

void TBaseRestActionManager::StartAction(TRestAction *AAction, TvmHTTPClient *AConnection)
{
    AAction->SetHttpCli(AConnection);
    InstallHandlers(AConnection, AAction, true);
    PrepareConnection(AConnection, AAction);
    const auto headers = AuthorizationHeaders(AAction);
    if (AAction->RestActionType() == ratUnknown || AAction->RestActionType() % 2 != 0)
        throw EConvertError(QStringLiteral("Not a queued request type: %1").arg(AAction->RestActionType()));
    // Only a transfer whose progress is watched would meet the abort at a progress event: an
    // action aborted before it goes out fails here, as such a transfer does, and never goes out.
    if (AAction->Aborted()) {
        TransferFailed(AConnection, AAction, RequestAbortedError());
        return;
    }
    // The connection may report a failure at once through the error handler, which ends
    // the action: nothing here touches it after the verb.
    SendRequest(
        *AConnection, *AAction, [AAction] { return AAction->SendBuffer(); }, headers);
}

void TBaseRestActionManager::FinishQueued(TvmHTTPClient *AConnection, TRestAction *AAction,
                                          const IRestResultPtr &ARestResult)
{
    // Whatever the procedures do, the indicator goes, the connection returns, the action is
    // released and the queue moves on; their exceptions stop here (none crosses the loop).
    AAction->HideBusy();
    // A caller that is gone hears nothing, and nobody reports a failure of its request.
    if (!AAction->Orphaned()) {
        try {
            if (AAction->ResultProc())
                AAction->ResultProc()(ARestResult);
        } catch (...) {
            qWarning("Result procedure: %s", qUtf8Printable(ExceptionMessage(std::current_exception())));
        }
        try {
            if (!ARestResult->GetSuccessful() && !ARestResult->GetErrorHandled()) {
                if (ARestResult->GetHTTPStatus() != 500 || !HandleServerException(ARestResult))
                    HandleServerError(ARestResult);
            }
        } catch (...) {
            qWarning("Server error: %s", qUtf8Printable(ExceptionMessage(std::current_exception())));
        }
    }
    ReleaseConnection(AConnection);
    delete AAction;
    ProcessActionQueue();
}

void TBaseRestActionManager::HTTPClientRequestCompleted(TvmHTTPClient *ASender, const IHTTPResponse &AResponse)
{
    auto *action = static_cast<TRestAction *>(ASender->Tag);
    if (!action)
        return;
    if (AResponse && AResponse->StatusCode == 401 && action->AuthenticationMode() == amOAuth2 &&
        action->FOAuth2Repeats == 0 && !action->Orphaned()) {
        ++action->FOAuth2Repeats;
        bool again = false;
        try {
            ClearCredentials();
            IRestResultPtr tokenResult;
            again = EnsureAuthenticated(action, tokenResult);
        } catch (...) {
            qWarning("Token request: %s", qUtf8Printable(ExceptionMessage(std::current_exception())));
        }
        ReleaseConnection(ASender);
        if (again) {
            EnqueueAction(action);
            return;
        }
        // The token procedures reported the failure; the action ends without a result.
        action->HideBusy();
        delete action;
        ProcessActionQueue();
        return;
    }
    FinishQueued(ASender, action, LoadResult(AResponse.get()));
}

void TBaseRestActionManager::HTTPClientRequestError(TvmHTTPClient *ASender, const QString &AError)
{
    auto *action = static_cast<TRestAction *>(ASender->Tag);
    if (!action)
        return;
    // The component holds the code beside the text while its error event runs.
    TransferFailed(ASender, action, {AError, ASender->LastError().Code});
}

void TBaseRestActionManager::TransferFailed(TvmHTTPClient *AConnection, TRestAction *AAction,
                                            const TTransportError &AError)
{
    AAction->SetLastError(AError);
    // A synchronous run goes on by itself with no response.
    if (!AConnection->Asynchronous()) {
        if (AAction->BusyManager())
            AAction->BusyManager()->HideBusy();
        return;
    }
    // Hides the indicator first, and finishes the action even when hiding fails.
    FinishQueued(AConnection, AAction, NoResponseResult(AAction->LastError()));
}

void TBaseRestActionManager::HTTPClientReceiveData(const void *ASender, qint64 AContentLength, qint64 AReadCount,
                                                   bool &AAbort)
{
    TRestAction *action = FConnections.value(ASender, nullptr);
    if (!action)
        return;
    if (action->Aborted())
        AAbort = true;
    if (action->ProgressProc() && !action->Orphaned())
        action->ProgressProc()(AReadCount, AContentLength);
    if (action->ShowProgressOnBusyController() && action->BusyManager())
        action->BusyManager()->UpdateBusy(QStringLiteral("Receiving data..."), QString(),
                                          static_cast<int>(std::min<qint64>(AReadCount, INT_MAX)));
}

void TBaseRestActionManager::HTTPClientSendData(const void *ASender, qint64 AContentLength, qint64 ASentCount,
                                                bool &AAbort)
{
    TRestAction *action = FConnections.value(ASender, nullptr);
    if (!action)
        return;
    if (action->Aborted()) {
        AAbort = true;
        return;
    }
    // A synchronous transfer calls this inside libcurl, which no exception may cross.
    try {
        if (action->SendProgressProc() && !action->Orphaned())
            action->SendProgressProc()(ASentCount, AContentLength);
    } catch (...) {
        qWarning("Send progress procedure: %s", qUtf8Printable(ExceptionMessage(std::current_exception())));
    }
}

bool TBaseRestActionManager::HandleServerException(const IRestResultPtr &ARestResult)
{
    if (!FServerExceptionProc)
        return true;
    // A body that is not a JSON object goes to the default error handling instead of
    // raising the parser's error out of a reply handler.
    const auto json = nlohmann::ordered_json::parse(ARestResult->GetContent().toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return false;
    auto member = [&json](const char *AName) {
        const auto it = json.find(AName);
        return it != json.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    };
    FServerExceptionProc(member("ExceptionMessage"), member("BugReport"));
    return true;
}

void TBaseRestActionManager::HandleServerError(const IRestResultPtr &ARestResult)
{
    if (FServerErrorProc) {
        FServerErrorProc(ARestResult->GetHTTPStatus(), ARestResult->GetContent());
        return;
    }
    throw Exception(QStringLiteral("Server Error (%1): %2\r\n\r\n%3")
                        .arg(ARestResult->GetHTTPStatus())
                        .arg(ARestResult->GetHTTPStatusMsg(), ARestResult->GetContent()));
}

bool TBaseRestActionManager::RequestOAuth2Token(TRestAction *AAction, IRestResultPtr &ARestResult)
{
    TSORestOAuth2TokenRequest request;
    request.GrantType() = QStringLiteral("password");
    request.Username() = AAction->Username();
    request.Password() = AAction->Password();
    request.ClientId() = AAction->ClientID();
    request.RedirectURI() = AAction->URL();

    TRestAction *tokenAction = CreateRestAction();
    try {
        tokenAction->SetAuthenticationMode(amNone)
            ->SetClientID(AAction->ClientID())
            ->SetDeviceID(AAction->DeviceID())
            ->SetURI(AAction->OAuth2TokenURI())
            ->SetContentJson(&request);
    } catch (...) {
        delete tokenAction;
        throw;
    }
    tokenAction->Post(ARestResult);

    const int status = ARestResult ? ARestResult->GetHTTPStatus() : 0;
    if (status == 200) {
        const auto reply = Deserialize::FromJSon<TSORestOAuth2Successful>(ARestResult->GetContent());
        if (!reply || !reply->RedirectURI().HasValue() || reply->RedirectURI().Value().isEmpty())
            return true;
        const QString redirect = reply->RedirectURI().Value();
        const QUrl target(redirect);
        // A token must not move the conversation from an encrypted to a plain connection.
        if (AAction->Proto().compare(QStringLiteral("https://"), Qt::CaseInsensitive) == 0 &&
            target.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0)
            return false;
        AAction->SetURI(redirect);
        FSettings.Proto = AAction->Proto();
        FSettings.Server = AAction->Server();
        FSettings.Port = AAction->Port();
        FOAuth2AccessToken = reply->AccessToken().GetValueOrDefault();
        FOAuth2RefreshToken = reply->RefreshToken().GetValueOrDefault();
        const qint32 seconds = reply->ExpiresIn().GetValueOrDefault(0);
        FOAuth2ExpireDateTime = seconds > 0 ? QDateTime::currentDateTime().addSecs(seconds) : QDateTime();
        return true;
    }
    if (status == 400) {
        const auto reply = Deserialize::FromJSon<TSORestOAuth2Unsuccessful>(ARestResult->GetContent());
        if (FOAuth2Failed)
            FOAuth2Failed(reply ? reply->Error() : teInvalidRequest,
                          reply ? reply->ErrorDescription().GetValueOrDefault() : QString());
        return false;
    }
    if (FConnectionError)
        FConnectionError();
    return false;
}
