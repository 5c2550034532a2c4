#pragma once

#include "RestServer.HTTPClient.h"
#include "StandinFarmServer.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <memory>

// The lines a server printed; filled on the server's thread.
class TPrintedLog
{
public:
    void Append(const QString &ALine)
    {
        QMutexLocker lock(&FMutex);
        FLines.append(ALine);
    }
    QString Text() const
    {
        QMutexLocker lock(&FMutex);
        return FLines.join(u'\n');
    }

private:
    mutable QMutex FMutex;
    QStringList FLines;
};

// Options of a server that prints into APrinted (or nowhere) instead of standard output.
inline TStandinOptions QuietOptions(std::shared_ptr<TPrintedLog> APrinted = {})
{
    TStandinOptions options;
    options.Log = [APrinted](const QString &ALine) {
        if (APrinted)
            APrinted->Append(ALine);
    };
    return options;
}

// Alice's credentials as the client's action manager sends them.
inline TNetHeaders AliceHeaders()
{
    return {{QStringLiteral("Authorization"),
             QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("alice:secret").toBase64())}};
}
