#include "Base64Lines.h"
#include "uString.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace {

// Switches to the portable routines for its lifetime.
struct TPortable
{
    explicit TPortable(bool AValue) { Base64Lines::UsePortableRoutines(AValue); }
    ~TPortable() { Base64Lines::UsePortableRoutines(false); }
};

// Bytes that end where readable memory ends: the page behind them cannot be read, so a read
// past their end stops the test, with or without a sanitizer.
class TGuardedBytes
{
public:
    explicit TGuardedBytes(QByteArrayView ABytes)
    {
        const auto page = std::size_t(sysconf(_SC_PAGESIZE));
        FLength = (std::size_t(ABytes.size()) / page + 2) * page;
        FBase = static_cast<char *>(mmap(nullptr, FLength, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        EXPECT_NE(FBase, MAP_FAILED);
        char *guard = FBase + FLength - page;
        EXPECT_EQ(mprotect(guard, page, PROT_NONE), 0);
        FData = guard - ABytes.size();
        std::memcpy(FData, ABytes.data(), std::size_t(ABytes.size()));
        FSize = std::size_t(ABytes.size());
    }
    ~TGuardedBytes() { munmap(FBase, FLength); }
    TGuardedBytes(const TGuardedBytes &) = delete;
    TGuardedBytes &operator=(const TGuardedBytes &) = delete;

    const char *Data() const { return FData; }
    std::size_t Size() const { return FSize; }

private:
    char *FBase = nullptr;
    std::size_t FLength = 0;
    char *FData = nullptr;
    std::size_t FSize = 0;
};

} // namespace

TEST(Base64Lines, MatchesQtBase64AndBreaksLinesOf76WithCrLf)
{
    for (int n : {0, 1, 2, 3, 56, 57, 58, 100, 114, 1000}) {
        QByteArray data(n, Qt::Uninitialized);
        for (int i = 0; i < n; ++i)
            data[i] = char(i * 37 + 11);
        const QByteArray encoded = Base64Lines::EncodeToByteArray(data);
        EXPECT_EQ(qsizetype(Base64Lines::EncodedLength(std::size_t(n))), encoded.size()) << n;

        const QList<QByteArray> lines = encoded.split('\n');
        QByteArray joined;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QByteArray line = lines[i];
            if (i + 1 < lines.size()) {
                ASSERT_TRUE(line.endsWith('\r')) << n;
                line.chop(1);
                EXPECT_EQ(76, line.size()) << n;
            } else {
                EXPECT_LE(line.size(), 76) << n;
                EXPECT_FALSE(line.endsWith('\r')) << n;
            }
            joined += line;
        }
        EXPECT_EQ(data.toBase64(), joined) << n;
        EXPECT_EQ(data, Base64Lines::Decode(encoded)) << n;
    }
}

TEST(Base64Lines, HundredBytesAreTwoLines)
{
    const QByteArray encoded = Base64Lines::EncodeToByteArray(QByteArray(100, 'x'));
    EXPECT_EQ(76 + 2 + 60, encoded.size());
    EXPECT_EQ("\r\n", encoded.mid(76, 2));
}

TEST(Base64Lines, DecodeSkipsCharactersOutsideTheAlphabet)
{
    EXPECT_EQ(QByteArray("hello"), Base64Lines::Decode(QByteArrayView("aG Vs\r\nbG8=")));
    EXPECT_EQ(QByteArray("hello"), Base64Lines::Decode(QByteArrayView("aGVsbG8")));
    EXPECT_EQ(QByteArray(), Base64Lines::Decode(QByteArrayView("*\r\n=")));
}

TEST(CreateGuidText, GivesDistinctUpperCaseTextsWithoutBraces)
{
    const QString a = CreateGuidText();
    const QString b = CreateGuidText();
    const QRegularExpression form(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_TRUE(form.match(b).hasMatch()) << b.toStdString();
    EXPECT_NE(a, b);
}

// The processor's faster routines and the portable ones give the same text and the same bytes,
// over lengths around every block and line boundary and over texts that leave the usual form
// (other line breaks and lengths, blanks, padding and junk anywhere, a line break cut off).
TEST(Base64Lines, FastRoutinesMatchThePortableOnes)
{
    const auto both = [](const auto &ARun) {
        TPortable fast(false);
        const auto first = ARun();
        TPortable portable(true);
        return std::pair(first, ARun());
    };
    QByteArray data(4000, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(i * 151 + i / 7);
    for (int n = 0; n <= 600; ++n) {
        const QByteArray bytes = data.left(n);
        const auto [fast, portable] = both([&] { return Base64Lines::EncodeToByteArray(bytes); });
        ASSERT_EQ(fast, portable) << n;
        const auto [decoded, decodedPortable] = both([&] { return Base64Lines::Decode(fast); });
        ASSERT_EQ(decoded, bytes) << n;
        ASSERT_EQ(decodedPortable, bytes) << n;
    }
    const QByteArray text = Base64Lines::EncodeToByteArray(data);
    QByteArray lf = text, blanks = text, padding = text, junk = text, cutBreak = text, longLines = data.toBase64();
    lf.replace("\r\n", "\n");
    for (qsizetype i = 5; i < blanks.size(); i += 37)
        blanks.insert(i, ' ');
    for (qsizetype i = 3; i < padding.size(); i += 101)
        padding.insert(i, '=');
    for (qsizetype i = 0; i < junk.size(); i += 23)
        junk[i] = char(0x80 + i % 100);
    cutBreak.truncate(78 * 3 + 77);
    for (const QByteArray &variant : {lf, blanks, padding, junk, cutBreak, longLines, QByteArray("\r\n\r\n====")}) {
        const auto [fast, portable] = both([&] { return Base64Lines::Decode(variant); });
        EXPECT_EQ(fast, portable) << variant.left(40).toStdString();
    }
}

// Texts from the network end where their buffer ends: neither the fast nor the portable routines
// read a byte past the text they decode or the bytes they encode, whatever the text ends with
// (a whole block, a line, a group cut short, a line break).
TEST(Base64Lines, NeverReadsPastTheEndOfItsInput)
{
    const struct
    {
        QByteArray Text;
        QByteArray Bytes;
    } texts[] = {
        {"AAAAAAAAAAAAAAAA", QByteArray(12, '\0')},
        {"QUJD\nQUJDREVGR0hJSktM", "ABCABCDEFGHIJKL"},
        {"QUJDREVGR0hJSktMQUJD\r\n", "ABCDEFGHIJKLABC"},
        {"QUJDREVGR0hJSktMQU", "ABCDEFGHIJKLA"},
    };
    QByteArray data(700, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(i * 151 + i / 7);
    for (const bool portable : {false, true}) {
        SCOPED_TRACE(portable ? "portable" : "fast");
        const TPortable routines(portable);
        for (const auto &t : texts) {
            const TGuardedBytes text(t.Text);
            EXPECT_EQ(Base64Lines::Decode(text.Data(), text.Size()), t.Bytes) << t.Text.toStdString();
        }
        for (qsizetype n = 0; n <= data.size(); ++n) {
            const TGuardedBytes bytes(QByteArrayView(data).first(n));
            std::string encoded(Base64Lines::EncodedLength(bytes.Size()), '\0');
            Base64Lines::EncodeTo(reinterpret_cast<const unsigned char *>(bytes.Data()), bytes.Size(), encoded.data());
            for (const QByteArray &form :
                 {QByteArray::fromStdString(encoded), QByteArray::fromStdString(encoded).replace("\r\n", "\n")}) {
                const TGuardedBytes text(form);
                ASSERT_EQ(Base64Lines::Decode(text.Data(), text.Size()), data.left(n)) << n;
            }
        }
    }
}
