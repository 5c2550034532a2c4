/*
 * Parses the integer and colour texts of stored settings. TryStrToInt scans by hand with HexDigit,
 * and TryStringToColor tries the colour-name table first, then that integer parser. StringToColor
 * is the throwing form.
 */
#include "uClient.ColorText.h"

#include "SysUtils.h"

#include <array>
#include <utility>

namespace {

// The colour names a stored colour may carry, with their values.
const std::array<std::pair<const char *, TColor>, 52> ColorNames = {{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clActiveBorder", clActiveBorder},
    {"clActiveCaption", clActiveCaption},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clBackground", clBackground},
    {"clBtnFace", clBtnFace},
    {"clBtnHighlight", clBtnHighlight},
    {"clBtnShadow", clBtnShadow},
    {"clBtnText", clBtnText},
    {"clCaptionText", clCaptionText},
    {"clDefault", clDefault},
    {"clGradientActiveCaption", clGradientActiveCaption},
    {"clGradientInactiveCaption", clGradientInactiveCaption},
    {"clGrayText", clGrayText},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clHotLight", clHotLight},
    {"clInactiveBorder", clInactiveBorder},
    {"clInactiveCaption", clInactiveCaption},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clInfoBk", clInfoBk},
    {"clInfoText", clInfoText},
    {"clMenu", clMenu},
    {"clMenuBar", clMenuBar},
    {"clMenuHighlight", clMenuHighlight},
    {"clMenuText", clMenuText},
    {"clNone", clNone},
    {"clScrollBar", clScrollBar},
    {"cl3DDkShadow", cl3DDkShadow},
    {"cl3DLight", cl3DLight},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clWindowText", clWindowText},
}};

int HexDigit(QChar AChar)
{
    // Gives -1 for any character that is not a hex digit, which the caller treats as the end of a
    // valid number.
    const char16_t c = AChar.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

bool TryStrToInt(const QString &AText, int &AValue)
{
    qsizetype i = 0;
    while (i < AText.size() && AText[i] == u' ')
        ++i;
    bool negative = false;
    if (i < AText.size() && (AText[i] == u'-' || AText[i] == u'+')) {
        negative = AText[i] == u'-';
        ++i;
    }

    bool hex = false;
    // "$", "x" or "X" is a one-character prefix; "0x" needs a following character to count, so a
    // lone "0" still reads as decimal zero.
    if (i < AText.size() && (AText[i] == u'$' || AText[i] == u'x' || AText[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < AText.size() && AText[i] == u'0' && (AText[i + 1] == u'x' || AText[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // An empty text, blanks only, a sign alone or a bare prefix such as "$" all fail here.
    if (i >= AText.size())
        return false;

    quint64 value = 0;
    for (; i < AText.size(); ++i) {
        const int digit = HexDigit(AText[i]);
        // In decimal a hex letter is rejected, so "1A" fails rather than stopping at "1".
        if (digit < 0 || (!hex && digit > 9))
            return false;
        value = value * (hex ? 16 : 10) + static_cast<quint64>(digit);
        // Checked after every digit, so long inputs fail early. Leading zeros never raise the
        // value, so "$000000001" passes. Decimal allows up to 2147483648 here so that
        // "-2147483648" can still be read.
        if (value > (hex ? 0xFFFFFFFFull : 0x80000000ull))
            return false;
    }
    if (hex) {
        const auto bits = static_cast<quint32>(value);
        // Hex keeps the low 32 bits, negated modulo 2^32: "$FFFFFFFF" gives -1, and "-$1" gives 0
        // - 1 = 0xFFFFFFFF, also -1.
        AValue = static_cast<int>(negative ? 0u - bits : bits);
        return true;
    }
    // Only the negative side may reach 2147483648: "2147483648" fails, and "-2147483648" gives the
    // lowest int.
    if (!negative && value > 0x7FFFFFFFull)
        return false;
    AValue = negative ? static_cast<int>(-static_cast<qint64>(value)) : static_cast<int>(value);
    return true;
}

int StrToIntDef(const QString &AText, int ADefault)
{
    int value = 0;
    return TryStrToInt(AText, value) ? value : ADefault;
}

bool TryStringToColor(const QString &AText, TColor &AColor)
{
    // A name match wins over the integer reading and ignores letter case, so "CLRED" matches. Text
    // that is neither leaves AColor untouched.
    for (const auto &[name, color] : ColorNames) {
        if (AText.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            AColor = color;
            return true;
        }
    }
    int value = 0;
    if (!TryStrToInt(AText, value))
        return false;
    AColor = value;
    return true;
}

TColor StringToColor(const QString &AText)
{
    TColor color = 0;
    if (!TryStringToColor(AText, color))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(AText));
    return color;
}
