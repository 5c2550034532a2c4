/*
 * Runs Format over table rows, each pairing a format string and a TConstArray of arguments with
 * the text expected. The second test expects EConvertError for every row whose directive and
 * argument disagree. An index prefix such as %1: moves the argument cursor, and * takes a width or
 * precision from the next argument.
 */
#include "SysUtils.Format.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct TFormatCase
{
    QString Format;
    TConstArray Args;
    QString Expected;
};

} // namespace

TEST(Format, DirectivesTakeEachArgumentKindTheyAccept)
{
    // Tracing the first row: %s takes a, %d takes 42, %x writes 255 as FF, and %.3d pads 7 to 007.
    // %0:5s jumps back to a, right-aligned in five columns. %-3d then continues from index 1,
    // giving 42 left-aligned, and %% writes one %. In the third row 4 is the width for 7, and 2 is
    // the precision that cuts xyz to xy.
    const TFormatCase cases[] = {
        {u"%s-%d-%x-%.3d-%0:5s|%-3d|%%"_s, {u"a"_s, 42, 255, 7}, u"a-42-FF-007-    a|42 |%"_s},
        {u"%1:s %0:s %s"_s, {u"a"_s, u"b"_s}, u"b a b"_s},
        {u"[%*d|%-*s|%.*s]"_s, {4, 7, 3, u"ab"_s, 2, u"xyz"_s}, u"[   7|ab |xy]"_s},
        {u"%d %x %.4d"_s, {qint64(1) << 40, qint64(-1), -7}, u"1099511627776 FFFFFFFFFFFFFFFF -0007"_s},
        // Unsigned directives read an Integer in its own 32 bits.
        {u"%x %u"_s, {-1, -1}, u"FFFFFFFF 4294967295"_s},
        {u"%.2f %f %.1e %g"_s, {1.5, 1.0L, 1500.0, 0.1}, u"1.50 1.00 1.5e+03 0.1"_s},
        {u"%.4f %m"_s, {Currency::FromRaw(12345), Currency::FromRaw(-25000)}, u"1.2345 -2.50"_s},
        {u"%s|%s|%s|%s"_s, {QByteArray("ansi"), "pchar", 'c', char16_t(0x00e9)}, u"ansi|pchar|c|\u00e9"_s},
        {u"%s|%s|%s|[%s]"_s,
         {TVarRec::Of(vtString, QByteArray("short")), TVarRec::Of(vtWideString, u"wide"_s),
          TVarRec::Of(vtPWideChar, u"pwide"_s), static_cast<const char *>(nullptr)},
         u"short|wide|pwide|[]"_s},
        {u"no directives"_s, {}, u"no directives"_s},
    };
    for (const TFormatCase &c : cases)
        EXPECT_EQ(Format(c.Format, c.Args), c.Expected) << c.Format.toStdString();
}

TEST(Format, ADirectiveThatDoesNotFitItsArgumentRaises)
{
    const int answer = 42;
    // Each row must raise. The rows cover wrong-kind arguments, too few arguments, index 2 of a
    // single argument, a trailing %, an unknown letter, a bad * width, and a width or precision of
    // 100001.
    const TFormatCase cases[] = {
        {u"%d"_s, {1.5}, {}},
        {u"%d"_s, {u"1"_s}, {}},
        {u"%f"_s, {42}, {}},
        {u"%s"_s, {1.5}, {}},
        {u"%s"_s, {true}, {}},
        {u"%s"_s, {static_cast<const void *>(&answer)}, {}},
        {u"%d"_s, {TVarRec::Of(vtVariant, TVariant(qint32(1)))}, {}},
        // A tag whose value is of another kind is refused, not read.
        {u"%d"_s, {TVarRec::Of(vtInteger, u"1"_s)}, {}},
        {u"%s %s"_s, {u"one"_s}, {}},
        {u"%2:s"_s, {u"a"_s}, {}},
        {u"50%"_s, {}, {}},
        {u"%q"_s, {1}, {}},
        {u"%*d"_s, {1.5, 1}, {}},
        {u"%*d"_s, {-1, 1}, {}},
        {u"%100001d"_s, {1}, {}},
        {u"%.*s"_s, {100001, u"a"_s}, {}},
    };
    for (const TFormatCase &c : cases)
        EXPECT_THROW(Format(c.Format, c.Args), EConvertError) << c.Format.toStdString();

    try {
        Format(u"/count/%d"_s, {});
        FAIL() << "no exception";
    } catch (const EConvertError &e) {
        // The message quotes the whole format string.
        EXPECT_EQ(e.Message(), u"Format '/count/%d' invalid or incompatible with argument"_s);
    }
}
