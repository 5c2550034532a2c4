#include "StandinCommandLine.h"

#include <QCommandLineParser>
#include <QFile>
#include <QMap>

namespace {

// Option members are initialised in declaration order before the constructor body runs, so they
// exist when it registers them. A new option needs both a member and a place in the addOptions
// list.
struct TParser
{
    QCommandLineParser Parser;
    // An option given a fourth argument has a default, so value() returns "0" or "nl" when the
    // option is absent.
    QCommandLineOption Port{QStringLiteral("port"),
                            QStringLiteral("TCP port on 127.0.0.1; 0 (the default) lets the OS pick."),
                            QStringLiteral("port"), QStringLiteral("0")};
    QCommandLineOption Certificate{QStringLiteral("tls-cert"),
                                   QStringLiteral("Serve HTTPS and WSS with this PEM certificate."),
                                   QStringLiteral("file")};
    QCommandLineOption Key{QStringLiteral("tls-key"), QStringLiteral("The certificate's PEM private key (RSA or EC)."),
                           QStringLiteral("file")};
    QCommandLineOption Verdict{QStringLiteral("verdict"),
                               QStringLiteral("Kind of the upload's verdict: 0 OK (default), 1 warning, 4 error."),
                               QStringLiteral("kind"), QStringLiteral("0")};
    // A flag without a value; only whether it is set is read.
    QCommandLineOption NoMpr{QStringLiteral("no-mpr"), QStringLiteral("The verdict carries no MPR id.")};
    QCommandLineOption Language{QStringLiteral("language"),
                                QStringLiteral("ISO code of the user's language in the login reply (default nl)."),
                                QStringLiteral("iso"), QStringLiteral("nl")};
    QCommandLineOption Fail{QStringLiteral("fail"),
                            QStringLiteral("Answer PATH with STATUS, e.g. --fail /vms=500 (repeatable)."),
                            QStringLiteral("path=status")};
    QCommandLineOption Delay{
        QStringLiteral("delay"),
        QStringLiteral("Answer PATH after MS milliseconds, e.g. --delay /group=3000 (repeatable)."),
        QStringLiteral("path=ms")};
    QCommandLineOption Drop{QStringLiteral("drop"),
                            QStringLiteral("Close the connection of requests to PATH without answer (repeatable)."),
                            QStringLiteral("path")};

    TParser()
    {
        Parser.setApplicationDescription(QStringLiteral(
            "The stand-in farm server: the REST paths under /restapi/V1 and the push channel on /restapi, "
            "for user alice. Paths of --fail, --delay and --drop are relative to /restapi/V1 (\"/vms\") "
            "or absolute (\"/restapi\" is the push channel). The first line printed is PORT=<port>."));
        Parser.addHelpOption();
        Parser.addOptions({Port, Certificate, Key, Verdict, NoMpr, Language, Fail, Delay, Drop});
    }
};

// "PATH=NUMBER" into its parts; false when it has no "=" or the number does not read.
bool SplitRule(const QString &ARule, QString &APath, int &ANumber)
{
    // The last "=" splits the rule, so a path may itself contain "=": "/a=b=500" gives path "/a=b"
    // and 500, and "/vms=500" gives equals 4, path "/vms" and 500. With no "=", lastIndexOf gives
    // -1. An "=" at position 0 leaves the number unread. In both cases ANumber is 0 and false is
    // returned.
    const qsizetype equals = ARule.lastIndexOf(u'=');
    bool ok = false;
    ANumber = equals > 0 ? ARule.mid(equals + 1).toInt(&ok) : 0;
    APath = ARule.left(equals);
    return ok;
}

bool ReadFile(const QString &AFileName, QByteArray &AData, QString &AError)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        AError = QStringLiteral("Cannot read %1: %2").arg(AFileName, file.errorString());
        return false;
    }
    AData = file.readAll();
    return true;
}

} // namespace

bool ParseStandinCommandLine(const QStringList &AArguments, TStandinOptions &AOptions, bool &AHelp, QString &AError)
{
    TParser p;
    AHelp = false;
    // Unlike process, parse neither prints nor exits on an error or on --help, so the caller
    // decides what to show.
    if (!p.Parser.parse(AArguments)) {
        AError = p.Parser.errorText();
        return false;
    }
    if (!p.Parser.positionalArguments().isEmpty()) {
        AError = QStringLiteral("Unexpected argument: %1").arg(p.Parser.positionalArguments().first());
        return false;
    }
    // Help is reported before any value is checked, so --help with a bad --port still succeeds,
    // and AOptions is left unchanged.
    if (p.Parser.isSet(QStringLiteral("help"))) {
        AHelp = true;
        return true;
    }
    bool ok = false;
    // A value that does not read as an unsigned number, or one above 65535, is refused; 0 asks the
    // OS to choose a port.
    const uint port = p.Parser.value(p.Port).toUInt(&ok);
    if (!ok || port > 65535) {
        AError = QStringLiteral("The port must be a number from 0 to 65535.");
        return false;
    }
    AOptions.Port = quint16(port);

    const int verdict = p.Parser.value(p.Verdict).toInt(&ok);
    if (!ok || (verdict != 0 && verdict != 1 && verdict != 4)) {
        AError = QStringLiteral("The verdict must be 0 (OK), 1 (warning) or 4 (error).");
        return false;
    }
    AOptions.VerdictKind = verdict;
    AOptions.VerdictWithMprId = !p.Parser.isSet(p.NoMpr);
    AOptions.Language = p.Parser.value(p.Language);

    // Both or neither: one of the two alone is an error, and with neither set the TLS block below
    // is skipped.
    if (p.Parser.isSet(p.Certificate) != p.Parser.isSet(p.Key)) {
        AError = QStringLiteral("TLS needs both --tls-cert and --tls-key.");
        return false;
    }
    if (p.Parser.isSet(p.Certificate)) {
        QByteArray certificate;
        QByteArray key;
        // The key file is read only after the certificate file was read; AError holds the message
        // of whichever read failed.
        if (!ReadFile(p.Parser.value(p.Certificate), certificate, AError) ||
            !ReadFile(p.Parser.value(p.Key), key, AError))
            return false;
        AOptions.Certificate = QSslCertificate(certificate, QSsl::Pem);
        // The key is tried as RSA first, and as EC when that gives a null key.
        AOptions.Key = QSslKey(key, QSsl::Rsa, QSsl::Pem);
        if (AOptions.Key.isNull())
            AOptions.Key = QSslKey(key, QSsl::Ec, QSsl::Pem);
        if (AOptions.Certificate.isNull() || AOptions.Key.isNull()) {
            AError =
                QStringLiteral("The TLS certificate or key is not PEM text of a certificate and an RSA or EC key.");
            return false;
        }
    }

    // Rules for one path combine, so "--delay /vms=2000 --fail /vms=500" answers 500 after 2 s.
    QMap<QString, TStandinFailure> failures;
    // failures[path] creates a default entry on first use; a second --fail for the same path
    // overwrites its status, so the last one wins.
    for (const QString &rule : p.Parser.values(p.Fail)) {
        QString path;
        int status = 0;
        if (!SplitRule(rule, path, status) || path.isEmpty() || status < 100 || status > 599) {
            AError = QStringLiteral("--fail takes PATH=STATUS with a status from 100 to 599, not \"%1\".").arg(rule);
            return false;
        }
        failures[path].Status = status;
    }
    for (const QString &rule : p.Parser.values(p.Delay)) {
        QString path;
        int delay = 0;
        if (!SplitRule(rule, path, delay) || path.isEmpty() || delay < 0) {
            AError = QStringLiteral("--delay takes PATH=MILLISECONDS, not \"%1\".").arg(rule);
            return false;
        }
        failures[path].DelayMs = delay;
    }
    // Drop paths are taken as given, with no PATH=NUMBER split.
    for (const QString &path : p.Parser.values(p.Drop))
        failures[path].Drop = true;
    // Clearing first replaces any rules AOptions already held. QMap iterates in key order, so
    // Failures ends up sorted by path, with one entry per path.
    AOptions.Failures.clear();
    for (auto it = failures.cbegin(); it != failures.cend(); ++it)
        AOptions.Failures.append({it.key(), it.value()});
    return true;
}

QString StandinUsage()
{
    // A temporary parser is built only to read the help text, which lists the description and each
    // option with its default.
    return TParser().Parser.helpText();
}
