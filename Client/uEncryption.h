#pragma once

#include "SysUtils.h"

#include <QString>

// Raised by DecryptText when the text is not Base64 or does not decipher into UTF-8 text.
class EEncryptionError : public Exception
{
public:
    using Exception::Exception;
};

// The string cipher of the remembered login. Text and key are taken as UTF-8; the cipher key is
// the SHA-1 digest of the key text, the cipher Blowfish in 8-bit CFB mode whose initial vector
// is the encryption of eight 0xFF bytes under that key, and the cipher text standard padded
// Base64 on one line. Every call starts afresh, so equal texts under equal keys give equal
// cipher texts. An empty text gives an empty result; an empty key stands for a fixed default key.
QString EncryptText(const QString &AText, const QString &AKey);
QString DecryptText(const QString &ACipherText, const QString &AKey);
