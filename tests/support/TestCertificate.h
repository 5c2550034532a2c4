#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>

// A certificate made at test time with OpenSSL: self-signed, usable as its own trust anchor
// (CA:TRUE) and as a TLS server certificate for the names and addresses given. The PEM texts
// serve servers that are not built on Qt.
struct TTestCertificate
{
    QSslCertificate Certificate;
    QSslKey Key;
    QByteArray CertificatePem;
    QByteArray KeyPem;
};

TTestCertificate MakeTestCertificate(const QString &ACommonName, const QStringList &ADnsNames,
                                     const QStringList &AIpAddresses);
