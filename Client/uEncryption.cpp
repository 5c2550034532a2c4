#include "uEncryption.h"

#include <QByteArray>
#include <QStringDecoder>

#include <nettle/blowfish.h>
#include <nettle/cfb.h>
#include <nettle/sha1.h>

namespace {

QString DefaultKey()
{
    // Built at run time so the number does not stand in the binary as one text.
    const quint64 high = 0x5EED2C41u;
    const quint64 low = 0x7A3D91B6u;
    return QString::number((high << 32) | low);
}

// Overwrites key material so it does not outlive the call in freed memory.
void Wipe(void *AData, std::size_t ASize)
{
    volatile auto *bytes = static_cast<volatile unsigned char *>(AData);
    for (std::size_t i = 0; i < ASize; ++i)
        bytes[i] = 0;
}

void BlowfishEncrypt(const void *AContext, std::size_t ALength, uint8_t *ADestination, const uint8_t *ASource)
{
    blowfish_encrypt(static_cast<const blowfish_ctx *>(AContext), ALength, ADestination, ASource);
}

// One Blowfish context keyed with the SHA-1 digest of the key text, and its initial vector.
class TCipher
{
public:
    explicit TCipher(const QString &AKey)
    {
        QByteArray key = (AKey.isEmpty() ? DefaultKey() : AKey).toUtf8();
        sha1_ctx hash;
        sha1_init(&hash);
        sha1_update(&hash, static_cast<std::size_t>(key.size()), reinterpret_cast<const uint8_t *>(key.constData()));
        uint8_t digest[SHA1_DIGEST_SIZE];
        sha1_digest(&hash, sizeof digest, digest);
        // A weak key is used as it is: the cipher texts must stay readable by every build.
        blowfish_set_key(&FContext, sizeof digest, digest);
        std::fill(std::begin(FVector), std::end(FVector), uint8_t(0xFF));
        blowfish_encrypt(&FContext, sizeof FVector, FVector, FVector);
        Wipe(digest, sizeof digest);
        Wipe(&hash, sizeof hash);
        Wipe(key.data(), static_cast<std::size_t>(key.size()));
    }
    ~TCipher()
    {
        Wipe(&FContext, sizeof FContext);
        Wipe(FVector, sizeof FVector);
    }
    TCipher(const TCipher &) = delete;
    TCipher &operator=(const TCipher &) = delete;

    QByteArray Encrypt(const QByteArray &APlain)
    {
        QByteArray result(APlain.size(), Qt::Uninitialized);
        cfb8_encrypt(&FContext, BlowfishEncrypt, BLOWFISH_BLOCK_SIZE, FVector, static_cast<std::size_t>(APlain.size()),
                     reinterpret_cast<uint8_t *>(result.data()), reinterpret_cast<const uint8_t *>(APlain.constData()));
        return result;
    }
    QByteArray Decrypt(const QByteArray &ACipher)
    {
        QByteArray result(ACipher.size(), Qt::Uninitialized);
        cfb8_decrypt(&FContext, BlowfishEncrypt, BLOWFISH_BLOCK_SIZE, FVector, static_cast<std::size_t>(ACipher.size()),
                     reinterpret_cast<uint8_t *>(result.data()),
                     reinterpret_cast<const uint8_t *>(ACipher.constData()));
        return result;
    }

private:
    blowfish_ctx FContext;
    uint8_t FVector[BLOWFISH_BLOCK_SIZE];
};

} // namespace

QString EncryptText(const QString &AText, const QString &AKey)
{
    if (AText.isEmpty())
        return QString();
    QByteArray plain = AText.toUtf8();
    const QByteArray cipher = TCipher(AKey).Encrypt(plain);
    Wipe(plain.data(), static_cast<std::size_t>(plain.size()));
    return QString::fromLatin1(cipher.toBase64());
}

QString DecryptText(const QString &ACipherText, const QString &AKey)
{
    if (ACipherText.isEmpty())
        return QString();
    const auto decoded = QByteArray::fromBase64Encoding(
        ACipherText.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // A character beyond Latin-1 becomes "?", which is no Base64 either.
    if (!decoded || decoded.decoded.isEmpty())
        throw EEncryptionError(QStringLiteral("The text is not Base64"));
    QByteArray plain = TCipher(AKey).Decrypt(decoded.decoded);
    QStringDecoder toUtf16(QStringDecoder::Utf8);
    const QString text = toUtf16(plain);
    Wipe(plain.data(), static_cast<std::size_t>(plain.size()));
    if (toUtf16.hasError())
        throw EEncryptionError(QStringLiteral("The text does not decipher into UTF-8"));
    return text;
}
