#include "velColors.h"

#include <array>

namespace {

// The system colours of a default desktop, index by index, in $00BBGGRR.
constexpr std::array<TColor, 31> SysColorTable = {
    0xC8C8C8, // scroll bar
    0x000000, // background
    0xD1B499, // active caption
    0xDBCDBF, // inactive caption
    0xF0F0F0, // menu
    0xFFFFFF, // window
    0x646464, // window frame
    0x000000, // menu text
    0x000000, // window text
    0x000000, // caption text
    0xB4B4B4, // active border
    0xFCF7F4, // inactive border
    0xABABAB, // application work space
    0xD77800, // highlight
    0xFFFFFF, // highlight text
    0xF0F0F0, // button face
    0xA0A0A0, // button shadow
    0x6D6D6D, // grey text
    0x000000, // button text
    0x000000, // inactive caption text
    0xFFFFFF, // button highlight
    0x696969, // 3D dark shadow
    0xE3E3E3, // 3D light
    0x000000, // info text
    0xE1FFFF, // info background
    0x000000, // (unused)
    0xCC6600, // hot light
    0xEAD1B9, // gradient active caption
    0xF2E4D7, // gradient inactive caption
    0xFF9933, // menu highlight
    0xF0F0F0, // menu bar
};

} // namespace

TColor GetSysColor(int AIndex)
{
    if (AIndex < 0 || AIndex >= static_cast<int>(SysColorTable.size()))
        return 0;
    return SysColorTable[static_cast<std::size_t>(AIndex)];
}

TColor ColorToRGB(TColor AColor)
{
    if (AColor < 0)
        return GetSysColor(AColor & 0xFF);
    return AColor;
}

QColor ColorToQColor(TColor AColor)
{
    if (AColor == clNone)
        return QColor(Qt::transparent);
    const TColor rgb = ColorToRGB(AColor);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor QColorToColor(const QColor &AColor)
{
    if (!AColor.isValid() || AColor.alpha() == 0)
        return clNone;
    return RGB(AColor.red(), AColor.green(), AColor.blue());
}
