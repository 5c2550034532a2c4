/*
 * Paints menus, root items, separators and hints in the Cablix theme, whose colours depend on
 * which of its three schemes is active. SchemeColor picks one of three colours by the active
 * scheme's index. An unknown scheme gives clNone, and the selection and border painters then draw
 * nothing. A menu item lays out a spine strip on the left, then an optional number, the caption
 * and the shortcut. Sub-menu, separator and root painters build on PaintMenuItem, PaintSelection
 * and PaintSpine. PaintRootItems decides whether root items look like sub-items, toolbar buttons
 * or a menu bar.
 */
#include "velThemeCablix.h"

#include "velMenuUtils.h"
#include "velThemePaint.h"
#include "velThemeVelmora.h"

namespace {

// Fills the spine and its last column, and ends the hint gradient.
constexpr TColor SpineColor = 0xFEF2CA;

} // namespace

QString TvelThemeCablix::ColorScheme(int AIndex)
{
    // The order matters: index 0, 1 and 2 map to SchemeColor's first, second and third argument.
    // An index out of range gives an empty string.
    static const QStringList schemes = {QStringLiteral("WQK"), QStringLiteral("Pelmarin"), QStringLiteral("Ostrin")};
    return schemes.value(AIndex);
}

// FBaseColor is the accent of selection bars, toolbar captions, separators and hint text.
TvelThemeCablix::TvelThemeCablix(const QString &AActiveColorScheme)
    : TvelTheme(AActiveColorScheme), FBaseColor(0xB0640A)
{}

TColor TvelThemeCablix::SchemeColor(TColor AWQK, TColor APelmarin, TColor AOstrin) const
{
    // The scheme name is matched with ASCII case ignored. An unmatched name gives -1 and so
    // clNone.
    switch (ActiveColorSchemeIndex()) {
    case 0:
        return AWQK;
    case 1:
        return APelmarin;
    case 2:
        return AOstrin;
    default:
        return clNone;
    }
}

TColor TvelThemeCablix::ItemTextColor(const TvelItemPaintData &AData) const
{
    // Disabled text is grey in every scheme, even when selected. Selected text is black on WQK's
    // white selection and white on the dark fills of the other two schemes.
    if (!AData.Enabled)
        return SchemeColor(0xC0C0C0, 0xC0C0C0, 0xC0C0C0);
    if (AData.Selected)
        return SchemeColor(clBlack, clWhite, clWhite);
    return SchemeColor(0x404040, 0x404040, 0x404040);
}

void TvelThemeCablix::PaintSpine(TvelCanvas &ACanvas, const TRect &ARect)
{
    FillSolid(ACanvas, SpineColor, ARect);
    DrawLine(ACanvas, 0xB0640A, ARect.Right - 2, ARect.Top, ARect.Right - 2, ARect.Bottom);
    DrawLine(ACanvas, SpineColor, ARect.Right - 1, ARect.Top, ARect.Right - 1, ARect.Bottom);
}

void TvelThemeCablix::PaintSelection(TvelCanvas &ACanvas, const TRect &ARect)
{
    const auto [L, T, R, B] = ARect;
    switch (ActiveColorSchemeIndex()) {
    // WQK draws a white fill framed by two-line bars above and below.
    case 0:
        FillSolid(ACanvas, clWindow, ARect);
        // The last line lies on the row below the item, as the brand's design has it.
        for (const int y : {T, T + 1, B - 1, B})
            DrawLine(ACanvas, FBaseColor, L, y, R, y);
        break;
    case 1:
    case 2:
        // Pelmarin and Ostrin draw a dark fill with a strip of the scheme's accent in the bottom 4
        // rows.
        FillSolid(ACanvas, SchemeColor(clNone, clBlack, 0x3F3E38), ARect);
        FillSolid(ACanvas, SchemeColor(clNone, 0x3718E5, 0x227EFF), TRect(L, B - 4, R, B));
        break;
    default:
        break;
    }
}

void TvelThemeCablix::PaintRootSelection(TvelCanvas &ACanvas, const TRect &ARect)
{
    const auto [L, T, R, B] = ARect;
    switch (ActiveColorSchemeIndex()) {
    case 0:
        FillSolid(ACanvas, clWindow, ARect);
        // Two bars, 3 rows and 7 rows high; for B = 40 they cover rows 27–29 and 33–39.
        FillSolid(ACanvas, FBaseColor, TRect(L, B - 13, R, B - 10));
        FillSolid(ACanvas, FBaseColor, TRect(L, B - 7, R, B));
        break;
    case 1:
    case 2:
        GradientFillCanvas(ACanvas, clWhite, 0xC0C0C0, ARect, gdVertical);
        FillSolid(ACanvas, SchemeColor(clNone, 0x3718E5, 0x227EFF), TRect(L, B - 8, R, B));
        break;
    default:
        break;
    }
}

void TvelThemeCablix::PaintMenuBackGround(TvelCanvas &ACanvas, const TRect &ARect, QWidget *, int)
{
    FillSolid(ACanvas, 0xFAFAFA, ARect);
}

void TvelThemeCablix::PaintMenuBorder(TvelCanvas &ACanvas, const TRect &ARect)
{
    const TColor color = SchemeColor(clBlack, clBlack, 0x3F3E38);
    // An unknown scheme paints no border.
    if (color == clNone)
        return;
    ACanvas.Brush.Style = bsSolid;
    ACanvas.Brush.Color = color;
    ACanvas.FrameRect(ARect);
    // The second frame, inset by one pixel on each side, thickens the border inward.
    ACanvas.FrameRect(TRect(ARect.Left + 1, ARect.Top + 1, ARect.Right - 1, ARect.Bottom - 1));
}

void TvelThemeCablix::PaintColumnSeparator(TvelCanvas &ACanvas, const TRect &ARect)
{
    // Shares Velmora's column separator.
    VelmoraPaint::ColumnSeparator(ACanvas, ARect);
}

void TvelThemeCablix::PaintEmptyMenuSpace(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    const TRect r = APaintData.ItemRect;
    // Empty space shows only a spine of the fixed width 26, which is MenuSpineWidth's answer when
    // there is no image list.
    PaintSpine(ACanvas, TRect(r.Left, r.Top, r.Left + 26, r.Bottom));
}

void TvelThemeCablix::PaintHintBackGround(TvelCanvas &ACanvas, const TRect &ARect)
{
    GradientFillCanvas(ACanvas, clWindow, SpineColor, ARect, gdVertical);
}

void TvelThemeCablix::PaintHintText(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    ACanvas.Brush.Style = bsClear;
    ACanvas.Font.Color = FBaseColor;
    ACanvas.DrawText(APaintData.Caption, APaintData.ItemRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void TvelThemeCablix::PaintMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    const TRect r = APaintData.ItemRect;
    // With the spine hidden its width is 0, so the text starts 8 pixels from the item's left edge.
    const int spine = APaintData.ShowSpine ? MenuSpineWidth(ACanvas, APaintData.Images) : 0;
    if (APaintData.ShowSpine)
        PaintSpine(ACanvas, TRect(r.Left, r.Top, r.Left + spine, r.Bottom));
    // The selection is drawn over the spine, and only for enabled items.
    if (APaintData.Selected && APaintData.Enabled)
        PaintSelection(ACanvas, r);
    TRect x(r.Left + spine + 8, r.Top, r.Right, r.Bottom);
    ACanvas.Brush.Style = bsClear;
    ACanvas.Font.Style = 0;
    ACanvas.Font.Color = ItemTextColor(APaintData);
    if (APaintData.ShowMenuNumbers) {
        TRect number = x;
        // A fixed column as wide as "XX." right-aligns numbers up to two digits to the same end,
        // so "7." and "12." end at the same x.
        number.Right = x.Left + ACanvas.TextWidth(QStringLiteral("XX."));
        ACanvas.DrawText(QString::number(APaintData.MenuNumber) + u'.', number,
                         DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        x.Left = number.Right + 4;
    }
    TRect caption = x;
    ACanvas.DrawText(APaintData.Caption, caption, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The shortcut ends 16 pixels short of the right edge, leaving room for a sub-menu arrow.
    if (APaintData.ShortCut != 0) {
        x.Right -= 16;
        ACanvas.DrawText(ShortCutToText(APaintData.ShortCut), x, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // Only a disabled entry shows its image, darkened into the spine.
    if (APaintData.Images && APaintData.ShowMenuImages && APaintData.ImageIndex >= 0 && APaintData.ShowSpine &&
        !APaintData.Enabled)
        DrawGlyphTinted(ACanvas, TRect(r.Left + 4, r.Top + 3, r.Right + 4, r.Bottom + 3), APaintData.Images,
                        APaintData.ImageIndex, 0);
}

void TvelThemeCablix::PaintSubMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    // PaintMenuItem leaves Font.Color at the item's text colour, which the selected arrow reuses.
    PaintMenuItem(ACanvas, APaintData);
    const TRect r = APaintData.ItemRect;
    const int cy = (r.Top + r.Bottom) / 2;
    // A selected item gets a solid triangle 6 pixels high, pointing right with its tip 8 pixels
    // from the edge. Otherwise a shaded arrow is drawn.
    if (APaintData.Selected)
        SolidPolygon(ACanvas, ACanvas.Font.Color,
                     {QPoint(r.Right - 11, cy - 3), QPoint(r.Right - 8, cy), QPoint(r.Right - 11, cy + 3)});
    else
        PaintShadedSubMenuArrow(ACanvas, r, APaintData.Enabled);
}

void TvelThemeCablix::PaintSeparatorMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    const TRect r = APaintData.ItemRect;
    const int spine = APaintData.ShowSpine ? MenuSpineWidth(ACanvas, APaintData.Images) : 0;
    if (APaintData.ShowSpine)
        PaintSpine(ACanvas, TRect(r.Left, r.Top, r.Left + spine, r.Bottom));
    const int y = (r.Top + r.Bottom) / 2;
    // The dotted line starts 8 pixels past the spine, or at the left edge when the spine is
    // hidden.
    DrawLine(ACanvas, SchemeColor(0xB0640A, 0xB0640A, 0x3F3E38), r.Left + (APaintData.ShowSpine ? spine + 8 : 0), y,
             r.Right, y, psDot);
}

void TvelThemeCablix::PaintRootMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    const TRect r = APaintData.ItemRect;
    // Toolbar items show the caption at the bottom of a box inset by 4 pixels, with the image
    // placed by RootImagePosition. Menu-bar items use the system highlight colours whatever the
    // scheme.
    switch (APaintData.PaintRootItems) {
    case priAsSubItems:
        PaintMenuItem(ACanvas, APaintData);
        break;
    case priAsToolbar: {
        if (APaintData.Selected)
            PaintSelection(ACanvas, r);
        ACanvas.Brush.Style = bsClear;
        ACanvas.Font.Color = APaintData.Selected ? clWindow : FBaseColor;
        TRect box(r.Left + 4, r.Top + 4, r.Right - 4, r.Bottom - 4);
        ACanvas.DrawText(APaintData.Caption, box, DT_BOTTOM | DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (APaintData.ShowMenuImages && APaintData.Images) {
            const QPoint at = RootImagePosition(ACanvas, APaintData);
            DrawListImage(ACanvas, APaintData.Images, APaintData.ImageIndex, at.x(), at.y(), APaintData.Enabled);
        }
        break;
    }
    case priAsMenu: {
        if (APaintData.Selected)
            FillSolid(ACanvas, clHighlight, r);
        ACanvas.Brush.Style = bsClear;
        ACanvas.Font.Color = APaintData.Selected ? clHighlightText : clWindowText;
        TRect box = r;
        ACanvas.DrawText(APaintData.Caption, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        break;
    }
    }
}

void TvelThemeCablix::PaintRootSubMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    const TRect r = APaintData.ItemRect;
    switch (APaintData.PaintRootItems) {
    case priAsSubItems:
        PaintSubMenuItem(ACanvas, APaintData);
        break;
    case priAsToolbar: {
        // The root selection bars are drawn only on enabled items.
        if (APaintData.Selected && APaintData.Enabled)
            PaintRootSelection(ACanvas, r);
        const int h = CaptionBandHeight(ACanvas, APaintData);
        const TColor color = !APaintData.Enabled ? clBtnShadow : APaintData.Selected ? clWindow : FBaseColor;
        ACanvas.Brush.Style = bsClear;
        ACanvas.Font.Color = color;
        // The caption band is h high and ends 3 pixels above the item's bottom.
        TRect caption(r.Left, r.Bottom - h - 3, r.Right, r.Bottom - 3);
        ACanvas.DrawText(APaintData.Caption, caption, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
        const TvelImageList *images = APaintData.Images;
        const bool image = images && APaintData.ShowMenuImages && APaintData.ImageIndex >= 0;
        // Only a disabled item draws its image here, tinted.
        if (image && !APaintData.Enabled) {
            const QPoint at = RootImagePosition(ACanvas, APaintData, 8);
            DrawGlyphTinted(ACanvas, TRect(at.x(), at.y(), at.x() + images->Width(), at.y() + images->Height()), images,
                            APaintData.ImageIndex, 0);
        }
        if (APaintData.ShowDropDownArrows) {
            const int middle = (r.Left + r.Right) / 2;
            // Beside a disabled image, the arrow sits past the image's right half, centred above
            // the caption band. Otherwise it sits at the caption's right end; for an item from 0
            // to 80 with a caption 30 wide, that is x = 55.
            const QPoint at = image && !APaintData.Enabled
                                  ? QPoint(middle + images->Width() / 2, (r.Top + r.Bottom - h) / 2)
                                  : QPoint(middle + ACanvas.TextWidth(APaintData.Caption) / 2, (r.Top + r.Bottom) / 2);
            SolidArrow(ACanvas, color, sdDown, at, 3);
        }
        break;
    }
    case priAsMenu: {
        const bool selected = APaintData.Selected;
        // An unknown scheme fills with clNone.
        if (selected)
            FillSolid(ACanvas, SchemeColor(FBaseColor, clBlack, 0x3F3E38), r);
        ACanvas.Brush.Style = bsClear;
        ACanvas.Font.Color = selected ? clWindow : SchemeColor(FBaseColor, clBlack, clBlack);
        TRect box = r;
        ACanvas.DrawText(APaintData.Caption, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        break;
    }
    }
}

void TvelThemeCablix::PaintRootSeparatorMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    const TRect r = APaintData.ItemRect;
    if (APaintData.PaintRootItems == priAsSubItems) {
        PaintSeparatorMenuItem(ACanvas, APaintData);
    } else if (APaintData.PaintRootItems == priAsToolbar) {
        // A dotted vertical line runs down the middle, 2 pixels short of the top and bottom. In
        // menu-bar mode nothing is drawn.
        const int x = (r.Left + r.Right) / 2;
        DrawLine(ACanvas, FBaseColor, x, r.Top + 2, x, r.Bottom - 2, psDot);
    }
}

int TvelThemeCablix::MenuSpineWidth(TvelCanvas &, const TvelImageList *AImageList)
{
    // 16-wide images give 26, the same as having no image list.
    return AImageList ? AImageList->Width() + 10 : 26;
}

int TvelThemeCablix::MenuItemHeight(TvelCanvas &, TvelComponent *AItem)
{
    return ImageListItemHeight(AItem, 3);
}
