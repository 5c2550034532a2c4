/*
 * Builds a self-signed certificate with OpenSSL: a fresh P-256 key, a random serial, a window from
 * one hour ago to seven days ahead, the common name as both subject and issuer, and the requested
 * alternative names plus CA and server-auth extensions, signed with SHA-256. The certificate and
 * key are written to memory BIOs as PEM, and those texts are imported into Qt types, so callers
 * get both forms. Each checked OpenSSL step throws std::runtime_error on failure, and the
 * unique_ptr wrappers free the key, certificate and BIOs on every exit path.
 */
#include "TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace {

// Lets unique_ptr call the matching OpenSSL free function, fixed at compile time, so the deleter
// holds no state.
template <class T, void (*Free)(T *)> struct TOpenSslDeleter
{
    void operator()(T *p) const { Free(p); }
};
using TKeyPtr = std::unique_ptr<EVP_PKEY, TOpenSslDeleter<EVP_PKEY, EVP_PKEY_free>>;
using TX509Ptr = std::unique_ptr<X509, TOpenSslDeleter<X509, X509_free>>;
using TBioPtr = std::unique_ptr<BIO, TOpenSslDeleter<BIO, BIO_free_all>>;

// The message names the failed step, e.g. "test certificate: key".
void Check(bool AOk, const char *AWhat)
{
    if (!AOk)
        throw std::runtime_error(std::string("test certificate: ") + AWhat);
}

// Builds one extension from its text form with the certificate as both issuer and subject, so
// "hash" can be derived from its public key; that is why the key must be set before this is
// called. The extension is appended at the end of the list.
void AddExtension(X509 *ACert, int ANid, const QByteArray &AValue)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, ACert, ACert, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, ANid, AValue.constData());
    Check(extension != nullptr, "extension");
    X509_add_ext(ACert, extension, -1);
    X509_EXTENSION_free(extension);
}

// BIO_get_mem_data only points into the BIO's buffer; the QByteArray copies the bytes so the
// result outlives the BIO.
QByteArray ReadBio(BIO *ABio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(ABio, &data);
    return QByteArray(data, qsizetype(size));
}

} // namespace

TTestCertificate MakeTestCertificate(const QString &ACommonName, const QStringList &ADnsNames,
                                     const QStringList &AIpAddresses)
{
    TKeyPtr key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "key");
    TX509Ptr cert(X509_new());
    Check(cert != nullptr, "certificate");
    // The value is zero-based, so 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    // A random serial keeps certificates of one run apart.
    unsigned char serial[8];
    RAND_bytes(serial, sizeof(serial));
    // Clearing the top bit keeps the 8-byte serial positive as a signed DER integer.
    serial[0] &= 0x7F;
    ASN1_INTEGER *number = X509_get_serialNumber(cert.get());
    BIGNUM *big = BN_bin2bn(serial, sizeof(serial), nullptr);
    BN_to_ASN1_INTEGER(big, number);
    BN_free(big);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    // 7 * 24 * 3600 = 604800 seconds, one week from now.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *name = X509_get_subject_name(cert.get());
    const QByteArray commonName = ACommonName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>(commonName.constData()), -1, -1, 0);
    // Issuer equal to subject, signed below with its own key, makes the certificate self-signed.
    X509_set_issuer_name(cert.get(), name);

    QStringList alternatives;
    for (const QString &dns : ADnsNames)
        alternatives << QStringLiteral("DNS:") + dns;
    for (const QString &ip : AIpAddresses)
        alternatives << QStringLiteral("IP:") + ip;
    if (!alternatives.isEmpty())
        AddExtension(cert.get(), NID_subject_alt_name, alternatives.join(u',').toUtf8());
    AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
    AddExtension(cert.get(), NID_ext_key_usage, "serverAuth");
    AddExtension(cert.get(), NID_subject_key_identifier, "hash");
    Check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signature");

    TBioPtr certPem(BIO_new(BIO_s_mem()));
    TBioPtr keyPem(BIO_new(BIO_s_mem()));
    Check(PEM_write_bio_X509(certPem.get(), cert.get()) == 1, "certificate PEM");
    Check(PEM_write_bio_PrivateKey(keyPem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1, "key PEM");

    TTestCertificate result;
    result.CertificatePem = ReadBio(certPem.get());
    result.KeyPem = ReadBio(keyPem.get());
    result.Certificate = QSslCertificate(result.CertificatePem, QSsl::Pem);
    result.Key = QSslKey(result.KeyPem, QSsl::Ec, QSsl::Pem);
    // Qt gives null objects for text it cannot parse instead of failing, so both imports are
    // checked here.
    Check(!result.Certificate.isNull() && !result.Key.isNull(), "Qt import");
    return result;
}
