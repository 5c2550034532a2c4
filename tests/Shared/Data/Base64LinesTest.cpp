#include "Base64Lines.h"
#include "uString.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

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
