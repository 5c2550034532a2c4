#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>

// A certificate made at test time with OpenSSL: self-signed, usable as its own trust anchor
// (CA:TRUE) and as a TLS server certificate for the names and addresses given.
struct TChannelTestCertificate
{
    QSslCertificate Certificate;
    QSslKey Key;
};

TChannelTestCertificate MakeChannelTestCertificate(const QString &ACommonName, const QStringList &ADnsNames,
                                                   const QStringList &AIpAddresses);
