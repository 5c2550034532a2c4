/*
 * Checks that CreateConstArray stores its own copies of integers, strings, floats and C strings,
 * tags each TVarRec with its kind, and that FinalizeVarRec and FinalizeConstArray empty what they
 * release.
 */
#include "uArrayHelper.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ConstArray, KeepsOwnedCopiesAfterTheArgumentsAreGone)
{
    TConstArray array;
    {
        QString text = u"abc"_s;
        double value = 1.5;
        std::string ansi = "zero-terminated";
        array = CreateConstArray({42, text, value, ansi.c_str(), qint64(1) << 40});
        // Changing the sources after the array is built must not reach it; the checks below still
        // read abc, 1.5 and the original text.
        text[0] = u'x';
        value = 0;
        ansi[0] = 'Z';
    }
    ASSERT_EQ(5, array.size());
    EXPECT_EQ(vtInteger, array[0].VType);
    EXPECT_EQ(42, array[0].AsInteger());
    EXPECT_EQ(vtUnicodeString, array[1].VType);
    EXPECT_EQ(u"abc"_s, array[1].AsUnicodeString());
    EXPECT_EQ(vtExtended, array[2].VType);
    EXPECT_EQ(1.5L, array[2].AsExtended());
    EXPECT_EQ(vtPChar, array[3].VType);
    EXPECT_EQ(QByteArray("zero-terminated"), array[3].AsAnsi());
    EXPECT_EQ(qint64(1) << 40, array[4].AsInt64());
    // A null C string is still tagged vtPChar but counts as empty.
    EXPECT_EQ(vtPChar, TVarRec(static_cast<const char *>(nullptr)).VType);
    EXPECT_TRUE(TVarRec(static_cast<const char *>(nullptr)).IsEmpty());
}

TEST(ConstArray, FinalizeReleasesAndEmpties)
{
    TConstArray array = CreateConstArray({u"a"_s, 1});
    TVarRec single = array[0];
    FinalizeVarRec(single);
    EXPECT_TRUE(single.IsEmpty());
    FinalizeConstArray(array);
    EXPECT_TRUE(array.isEmpty());
    // Finalizing an already empty array again is harmless.
    FinalizeConstArray(array);
    EXPECT_TRUE(array.isEmpty());
}
