#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// The stand-in's user, REST root, push-channel path and the milk-yield recording its uploads make.
inline constexpr char KStandinUser[] = "alice";
inline constexpr char KStandinPassword[] = "secret";
inline constexpr char KStandinRestRoot[] = "/restapi/V1";
inline constexpr char KStandinChannelPath[] = "/restapi";
inline constexpr qint64 KStandinMprId = 20417;
// The rack numbers of that recording as an upload creates them.
inline const QList<qint32> KStandinInitialRacks = {1, 2, 3, 4, 5, 6};

// One HTTP request as the farm service sees it.
struct TStandinServiceRequest
{
    QString Method;
    QString Path;
    // Without "?", as sent.
    QString Query;
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;

    // The first header of that name (any letter case); empty when absent.
    QByteArray Header(const QByteArray &AName) const;
};

struct TStandinServiceReply
{
    int Status = 200;
    QByteArray ContentType = "application/json; charset=utf-8";
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;
};

// The farm service's REST paths with alice's data: authentication, login, version, company
// layout, rights group, result-file upload and the racks of the recording an upload makes.
// The JSON is written here by hand in the form the server's serialiser gives (class-name
// member first, a class's own fields before its parents', null values left out), so it checks
// the client's readers instead of mirroring them. Not thread-safe: the server serialises calls.
class TStandinFarmService
{
public:
    TStandinFarmService();

    // Verdict of an upload: kind 0 (OK), 1 (warning) or 4 (error); with or without an MPR id.
    void SetVerdict(int AKind, bool AWithMprId);
    int VerdictKind() const { return FVerdictKind; }
    bool VerdictWithMprId() const { return FVerdictWithMprId; }
    // ISO code of the language the login names for the user.
    void SetLanguage(const QString &AIsoCode) { FLanguage = AIsoCode; }

    // True when the request carries alice's Basic credentials.
    static bool IsAuthorised(const TStandinServiceRequest &ARequest);
    TStandinServiceReply Handle(const TStandinServiceRequest &ARequest);

    // Current rack numbers of a recording in server order; empty when it does not exist.
    QList<qint32> Racks(qint64 AMprId) const { return FRacks.value(AMprId); }

    static TStandinServiceReply Text(int AStatus, const QString &AText);

private:
    TStandinServiceReply Login(const TStandinServiceRequest &ARequest) const;
    TStandinServiceReply Upload(const TStandinServiceRequest &ARequest);
    TStandinServiceReply LoadRacks(const TStandinServiceRequest &ARequest) const;
    TStandinServiceReply SaveRacks(const TStandinServiceRequest &ARequest);

    int FVerdictKind = 0;
    bool FVerdictWithMprId = true;
    QString FLanguage = QStringLiteral("nl");
    qint64 FNextResultFileId = 88213;
    QMap<qint64, QList<qint32>> FRacks;
};
