#include "StandinFarmService.h"

#include "StandinFarmFixtures.h"

#include <QSet>
#include <QUrlQuery>

#include <functional>
#include <optional>

using namespace StandinFixtures;

namespace {

// The class names handed to Verdict: the upload's answer names the result-file class, the rack
// save's the plain serialisable class.
const QString ResultFileClass = QStringLiteral("uRestObjects.ResultFile.TResultFile");
const QString PlainObjectClass = QStringLiteral("uSOClasses.TSerializableObject");

// Keeps the reply's default JSON content type. The status defaults to 200, so a refused upload or
// rack save still answers 200 unless a caller passes another status.
TStandinServiceReply Json(const TJson &AJson, int AStatus = 200)
{
    TStandinServiceReply reply;
    reply.Status = AStatus;
    reply.Body = Dump(AJson);
    return reply;
}

// Parses without throwing. A body that is not valid JSON gives a value that is neither object nor
// array, so each caller's is_object or is_array check turns it into a 400.
TJson ParseJson(const QByteArray &ABody)
{
    return TJson::parse(ABody.constBegin(), ABody.constEnd(), nullptr, false);
}

// The upload's verdict texts, by kind.
QString UploadMessage(int AKind, const QString &AFileName, qint64 ASize, bool AWithMprId)
{
    // Only kind 0 can add the recording id and the initial rack count, e.g. " Milk recording 20417
    // created with 6 racks."; every kind other than 0 and 1 gets the rejection text.
    switch (AKind) {
    case 0: {
        QString text = QStringLiteral("Robot file \"%1\" imported: %2 bytes.").arg(AFileName).arg(ASize);
        if (AWithMprId)
            text += QStringLiteral(" Milk recording %1 created with %2 racks.")
                        .arg(KStandinMprId)
                        .arg(KStandinInitialRacks.size());
        return text;
    }
    case 1:
        return QStringLiteral("Robot file \"%1\" imported with warnings:\r\n"
                              "Cow 1187: no yield at the second milking.\r\n"
                              "Cow 2203: rack number missing, rack 4 assumed.")
            .arg(AFileName);
    default:
        return QStringLiteral("Robot file \"%1\" rejected: it is not a result file of a known milking robot.")
            .arg(AFileName);
    }
}

} // namespace

QByteArray TStandinServiceRequest::Header(const QByteArray &AName) const
{
    // Names compare without regard to case. A repeated header yields only its first value, and an
    // absent one an empty array, the same as a header sent empty.
    for (const auto &[name, value] : Headers)
        if (name.compare(AName, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

TStandinFarmService::TStandinFarmService()
{
    // A fresh service already holds the recording an upload would create, so rack requests work
    // before any upload.
    FRacks.insert(KStandinMprId, KStandinInitialRacks);
}

void TStandinFarmService::SetVerdict(int AKind, bool AWithMprId)
{
    FVerdictKind = AKind;
    FVerdictWithMprId = AWithMprId;
}

bool TStandinFarmService::IsAuthorised(const TStandinServiceRequest &ARequest)
{
    // The scheme is matched in any case, and the rest must be strict Base64 of user and password
    // joined by a colon. A missing header trims to empty and fails the length check.
    const QByteArray value = ARequest.Header("Authorization").trimmed();
    if (value.size() < 6 || value.left(6).compare("Basic ", Qt::CaseInsensitive) != 0)
        return false;
    const auto decoded =
        QByteArray::fromBase64Encoding(value.mid(6).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded && *decoded == QByteArray(KStandinUser) + ':' + KStandinPassword;
}

TStandinServiceReply TStandinFarmService::Text(int AStatus, const QString &AText)
{
    TStandinServiceReply reply;
    reply.Status = AStatus;
    reply.ContentType = "text/plain; charset=utf-8";
    reply.Body = AText.toUtf8();
    return reply;
}

TStandinServiceReply TStandinFarmService::Handle(const TStandinServiceRequest &ARequest)
{
    if (!IsAuthorised(ARequest)) {
        TStandinServiceReply reply = Text(401, QStringLiteral("Invalid username or password."));
        // The 401 carries a Basic challenge, as HTTP expects of that status.
        reply.Headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"Tallyhaul\"")));
        return reply;
    }
    const QString root = QString::fromLatin1(KStandinRestRoot);
    // Only paths under the REST root followed by a slash are routed, e.g.
    // "/restapi/V1/mpr/racknumbers" becomes "/mpr/racknumbers". Anything else leaves an empty path
    // that matches no route and ends in 404.
    const QString path = ARequest.Path.startsWith(root + u'/') ? ARequest.Path.mid(root.size()) : QString();
    // HEAD is answered as GET; the connection leaves the body out.
    const QString method = ARequest.Method == u"HEAD" ? QStringLiteral("GET") : ARequest.Method;

    struct TRoute
    {
        const char *Path;
        const char *Method;
        std::function<TStandinServiceReply()> Answer;
    };
    // Routes are tried in order. The lambdas capture the request by reference, and each one is
    // called before Handle returns.
    const TRoute routes[] = {
        {"/login", "POST", [&] { return Login(ARequest); }},
        {"/version", "GET", [] { return Json(Version()); }},
        {"/company/editform", "GET", [] { return Json(CompanyEditForm()); }},
        {"/group", "GET", [] { return Json(Group()); }},
        {"/vms", "POST", [&] { return Upload(ARequest); }},
        {"/mpr/racknumbers", "GET", [&] { return LoadRacks(ARequest); }},
        {"/mpr/racknumbers", "POST", [&] { return SaveRacks(ARequest); }},
    };
    // Collects the methods of routes whose path matched but whose method did not. A PUT to
    // "/mpr/racknumbers" collects GET and POST and answers 405 with "Allow: GET, POST", while a
    // path with no route at all answers 404.
    QByteArrayList allowed;
    for (const TRoute &route : routes) {
        if (path != QLatin1StringView(route.Path))
            continue;
        if (method == QLatin1StringView(route.Method))
            return route.Answer();
        allowed.append(route.Method);
    }
    if (!allowed.isEmpty()) {
        TStandinServiceReply reply = Text(405, QStringLiteral("%1 is not allowed on %2.").arg(method, ARequest.Path));
        reply.Headers.append(qMakePair(QByteArray("Allow"), allowed.join(", ")));
        return reply;
    }
    return Text(404, QStringLiteral("No resource at %1.").arg(ARequest.Path));
}

TStandinServiceReply TStandinFarmService::Login(const TStandinServiceRequest &ARequest) const
{
    // Only the body's shape is checked: any JSON object logs in, and the reply names the language
    // set by SetLanguage.
    if (!ParseJson(ARequest.Body).is_object())
        return Text(400, QStringLiteral("The login request is not a JSON object."));
    return Json(LoginReply(FLanguage));
}

TStandinServiceReply TStandinFarmService::Upload(const TStandinServiceRequest &ARequest)
{
    // A request the handler cannot read gets the error verdict with 400, unlike a readable but
    // refused file, which gets the error verdict with 200.
    const auto refuse = [](int AStatus, const QString &AMessage) {
        return Json(Verdict(ResultFileClass, 4, AMessage), AStatus);
    };
    const TJson body = ParseJson(ARequest.Body);
    // Data must be an object member of an object body; a missing Data and a non-object Data give
    // the same 400.
    const TJson *data = body.is_object() && body.contains("Data") ? &body["Data"] : nullptr;
    if (!data || !data->is_object())
        return refuse(400, QStringLiteral("The request holds no result file."));

    // A missing FileName is allowed and leaves the name empty; a present one must be a string.
    QString fileName;
    if (data->contains("FileName")) {
        if (!(*data)["FileName"].is_string())
            return refuse(400, QStringLiteral("The file name is not a text."));
        fileName = QString::fromStdString((*data)["FileName"].get<std::string>());
    }
    QByteArray content;
    // A missing FileContent leaves the content empty, which later refuses the file as empty rather
    // than answering 400.
    if (data->contains("FileContent")) {
        const TJson &text = (*data)["FileContent"];
        if (!text.is_string())
            return refuse(400, QStringLiteral("The file content is not Base64 text."));
        // The server's runtime breaks Base64 into lines; the breaks carry nothing.
        const QByteArray base64 =
            QByteArray::fromStdString(text.get<std::string>()).replace('\r', QByteArray()).replace('\n', QByteArray());
        // Strict decoding: any character outside Base64, apart from the line breaks removed above,
        // fails the request.
        const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return refuse(400, QStringLiteral("The file content is not Base64 text."));
        content = *decoded;
    }
    // An absent or non-integer ResultType becomes -1, which the checks below refuse and which the
    // echo leaves out.
    const int resultType = data->contains("ResultType") && (*data)["ResultType"].is_number_integer()
                               ? (*data)["ResultType"].get<int>()
                               : -1;

    // The configured kind applies only to a file with content and result type 4. Otherwise the
    // kind is forced to 4 with a message of its own, and the empty-file message wins when both
    // checks fail.
    int kind = FVerdictKind;
    QString message;
    if (content.isEmpty()) {
        kind = 4;
        message = QStringLiteral("The result file \"%1\" is empty.").arg(fileName);
    } else if (resultType != 4) {
        kind = 4;
        message = QStringLiteral("Result type %1 is not a robot result file.").arg(resultType);
    }
    // Kinds below 4 count as accepted. Kind 1 with the MPR id wanted gives an echo with ID, MPRID
    // and the creation fields, whereas kind 4 never reports an MPR id, whatever FVerdictWithMprId
    // says.
    const bool accepted = kind < 4;
    const bool withMprId = accepted && FVerdictWithMprId;
    if (message.isEmpty())
        message = UploadMessage(kind, fileName, content.size(), withMprId);

    // The file as the server stored it, without its content; a refused file is only echoed.
    TJson echo;
    echo["ClassName"] = "TResultFile";
    if (accepted) {
        // Each accepted upload takes the next id, so the first answers 88213 and the second 88214;
        // refused uploads use none.
        echo["ID"] = FNextResultFileId++;
        if (withMprId)
            echo["MPRID"] = KStandinMprId;
        echo["FarmID"] = 12;
    }
    if (resultType >= 0)
        echo["ResultType"] = resultType;
    if (accepted) {
        echo["Created"] = DateTimeText(QDateTime::currentDateTime());
        echo["User"] = 1;
    }
    echo["FileName"] = Utf8(fileName);
    if (accepted)
        echo["Printed"] = false;
    // The upload makes the recording afresh, so its racks start over.
    if (withMprId)
        FRacks.insert(KStandinMprId, KStandinInitialRacks);
    return Json(Verdict(ResultFileClass, kind, message, echo));
}

TStandinServiceReply TStandinFarmService::LoadRacks(const TStandinServiceRequest &ARequest) const
{
    bool ok = false;
    // A missing or non-numeric MPRID makes toLongLong fail, so "MPRID=abc" or no query at all
    // answers 400.
    const qint64 mprId = QUrlQuery(ARequest.Query).queryItemValue(QStringLiteral("MPRID")).toLongLong(&ok);
    if (!ok)
        return Text(400, QStringLiteral("The query parameter MPRID is missing or not a number."));
    if (!FRacks.contains(mprId))
        return Text(404, QStringLiteral("Milk recording %1 not found.").arg(mprId));
    TJson racks = TJson::array();
    // Racks are listed in stored order, which SaveRacks keeps when it renumbers.
    for (qint32 number : FRacks.value(mprId))
        racks.push_back(Rack(mprId, number));
    return Json(racks);
}

TStandinServiceReply TStandinFarmService::SaveRacks(const TStandinServiceRequest &ARequest)
{
    const auto verdict = [](int AKind, const QString &AMessage) {
        return Json(Verdict(PlainObjectClass, AKind, AMessage));
    };
    const TJson body = ParseJson(ARequest.Body);
    if (!body.is_array())
        return Text(400, QStringLiteral("The body is not a JSON array of racks."));
    // An empty array succeeds before any MPRID is read, so it passes even for a recording that
    // does not exist.
    if (body.empty())
        return verdict(0, QStringLiteral("No racks were sent; nothing changed."));

    struct TChange
    {
        std::optional<qint32> NewNR;
        bool Delete = false;
    };
    // Changes are keyed by current number. Every element is checked before FRacks is touched, so
    // any refusal leaves the recording unchanged.
    QMap<qint32, TChange> changes;
    std::optional<qint64> mprId;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const TJson &rack = body[i];
        // A member that is present but null counts as absent: "NewNR": null keeps the number and
        // "Delete": null does not delete.
        const auto member = [&rack](const char *AName) -> const TJson * {
            return rack.contains(AName) && !rack[AName].is_null() ? &rack[AName] : nullptr;
        };
        const TJson *mpr = rack.is_object() ? member("MPRID") : nullptr;
        const TJson *current = rack.is_object() ? member("CurrentNR") : nullptr;
        const TJson *newNr = rack.is_object() ? member("NewNR") : nullptr;
        const TJson *remove = rack.is_object() ? member("Delete") : nullptr;
        // Each element must be an object with integer MPRID and CurrentNR; NewNR and Delete are
        // optional but typed. The error counts elements from 1.
        if (!mpr || !mpr->is_number_integer() || !current || !current->is_number_integer() ||
            (newNr && !newNr->is_number_integer()) || (remove && !remove->is_boolean()))
            return Text(400, QStringLiteral("Rack %1 of the body lacks MPRID or CurrentNR, or holds a value of the "
                                            "wrong type.")
                                 .arg(i + 1));
        // Every element must name the same recording as the first one.
        if (mprId && *mprId != mpr->get<qint64>())
            return verdict(4, QStringLiteral("The racks belong to more than one milk recording."));
        mprId = mpr->get<qint64>();
        const qint32 number = current->get<qint32>();
        if (changes.contains(number))
            return verdict(4, QStringLiteral("Rack %1 is sent twice.").arg(number));
        TChange change;
        if (newNr)
            change.NewNR = newNr->get<qint32>();
        change.Delete = remove && remove->get<bool>();
        // Delete wins over NewNR, so an out-of-range NewNR on a deleted rack is not refused.
        if (change.NewNR && (*change.NewNR < 1 || *change.NewNR > 999) && !change.Delete)
            return verdict(4, QStringLiteral("Rack number %1 is out of range (1 to 999).").arg(*change.NewNR));
        changes.insert(number, change);
    }
    // This 404 comes only after the whole body passed its checks, so a malformed body for an
    // unknown recording answers 400 or an error verdict instead.
    if (!FRacks.contains(*mprId))
        return Text(404, QStringLiteral("Milk recording %1 not found.").arg(*mprId));

    // Every rack sent must already be part of the recording: racks can be renumbered or removed,
    // never added.
    const QList<qint32> &racks = FRacks[*mprId];
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        if (!racks.contains(it.key()))
            return verdict(4, QStringLiteral("Rack %1 is not part of milk recording %2.").arg(it.key()).arg(*mprId));
    QList<qint32> result;
    QSet<qint32> seen;
    int changed = 0;
    int removed = 0;
    // Rebuilds the list in server order. With racks 1 to 6, 2→7 and 5 deleted give 1, 7, 3, 4, 6
    // with 1 changed and 1 removed. Collisions are checked on the final numbers, so swapping 2 and
    // 3 passes but 2→3 with 3 kept fails.
    for (qint32 number : racks) {
        const TChange change = changes.value(number);
        if (change.Delete) {
            ++removed;
            continue;
        }
        const qint32 now = change.NewNR.value_or(number);
        if (now != number)
            ++changed;
        if (seen.contains(now))
            return verdict(4, QStringLiteral("Rack number %1 is used twice.").arg(now));
        seen.insert(now);
        result.append(now);
    }
    // Reached only when every rack passed; the recording's list is replaced in one step.
    FRacks.insert(*mprId, result);
    return verdict(0, QStringLiteral("Rack numbers of milk recording %1 saved: %2 changed, %3 removed.")
                          .arg(*mprId)
                          .arg(changed)
                          .arg(removed));
}
