/*
 * Tests the text encryption pair: a fixed cipher text under a fixed key, round trips of varied
 * texts and keys, and the errors raised for inputs that are not cipher text. The cases show
 * several rules. The cipher is Base64 of as many bytes as the plain text's UTF-8 form, with no
 * line breaks. Encryption gives the same result on every call with the same key. Decryption throws
 * EEncryptionError rather than returning a garbled text.
 */
#include "uEncryption.h"

#include <QByteArray>

#include <gtest/gtest.h>

TEST(uEncryption, KnownCipherTextDeciphersBack)
{
    EXPECT_EQ(EncryptText(QStringLiteral("alice"), QStringLiteral("TestKey")), QStringLiteral("rniP78g="));
    EXPECT_EQ(DecryptText(QStringLiteral("rniP78g="), QStringLiteral("TestKey")), QStringLiteral("alice"));
}

TEST(uEncryption, TextsRoundTripAsUtf8UnderEveryKey)
{
    struct Case
    {
        QString Text, Key;
        // Expected decoded length, which equals the UTF-8 byte count of Text; one accented letter
        // is two UTF-8 bytes, so two cipher bytes.
        int CipherBytes;
    };
    // Cases cover plain ASCII, multi-byte UTF-8, CR/LF with the empty default key, and a text
    // longer than its key.
    const Case cases[] = {
        {QStringLiteral("alice"), QStringLiteral("TestKey"), 5},
        {QStringLiteral("é"), QStringLiteral("TestKey"), 2},
        {QString::fromUtf8("Jörg Müller – 牛 🐄"), QString::fromUtf8("Schlüssel"), 26},
        {QStringLiteral("line\r\nbreak"), QString(), 11}, // the default key
        {QString(300, QLatin1Char('x')), QString(203, QLatin1Char('k')), 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        const QString cipher = EncryptText(c.Text, c.Key);
        // toLatin1 loses nothing here because Base64 text is ASCII only.
        EXPECT_EQ(QByteArray::fromBase64(cipher.toLatin1()).size(), c.CipherBytes);
        EXPECT_FALSE(cipher.contains(QLatin1Char('\n')));
        EXPECT_EQ(EncryptText(c.Text, c.Key), cipher); // every call starts afresh
        EXPECT_EQ(DecryptText(cipher, c.Key), c.Text);
        // Appending one character to the key must change the output in every case.
        EXPECT_NE(EncryptText(c.Text, c.Key + QLatin1Char('.')), cipher);
    }
    // Empty input maps to empty output in both directions without throwing.
    EXPECT_EQ(EncryptText(QString(), QStringLiteral("TestKey")), QString());
    EXPECT_EQ(DecryptText(QString(), QStringLiteral("TestKey")), QString());
}

TEST(uEncryption, TextsThatAreNoCipherTextFailCleanly)
{
    const QString cipher = EncryptText(QString::fromUtf8("Jörg Müller – 牛 🐄"), QStringLiteral("TestKey"));
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("rniP78g*"), QStringLiteral("TestKey")},    // not Base64
        {QString::fromUtf8("rniP78gé"), QStringLiteral("TestKey")}, // beyond Latin-1
        {QStringLiteral("===="), QStringLiteral("TestKey")},        // nothing in it
        {cipher, QStringLiteral("OtherKey")},                       // no UTF-8 under another key
    };
    // Every case must throw, so a caller cannot mistake an undecodable input for an empty or
    // garbled plain text.
    for (const auto &[text, key] : cases)
        EXPECT_THROW(DecryptText(text, key), EEncryptionError) << text.toStdString();
}
