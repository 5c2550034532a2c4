/*
 * Paints a coloured-bar theme for menus, root bars and toolbars, picking colours by the active
 * scheme index: 0 is Varlek, 1 is Gumbrell, and any other index yields clNone. Most painters start
 * with SelectFont, leaving the canvas at the theme's font size. Root items dispatch on
 * PaintRootItems: as sub-items they reuse the menu painters, and on a toolbar they draw highlight,
 * caption and image themselves.
 */
#include "velThemeQuintrel.h"

#include "velThemePaint.h"
#include "velThemeVelmora.h"

#include <QPainter>

QString TvelThemeQuintrel::ColorScheme(int AIndex)
{
    // QStringList::value gives an empty string for any index but 0 and 1.
    static const QStringList schemes = {QStringLiteral("Varlek"), QStringLiteral("Gumbrell")};
    return schemes.value(AIndex);
}

TColor TvelThemeQuintrel::GetSelectionColor(int)
{
    // AIndex plays no part: each role gets the scheme's one selection colour.
    switch (ActiveColorSchemeIndex()) {
    case 0:
        return 0x1EC7FF;
    case 1:
        return 0x1917CD;
    default:
        return clNone;
    }
}

TColor TvelThemeQuintrel::GetBackGroundColor()
{
    switch (ActiveColorSchemeIndex()) {
    case 0:
        return 0xBF790B;
    case 1:
        return 0xAAACAF;
    default:
        return clNone;
    }
}

TColor TvelThemeQuintrel::TextColor(const TvelItemPaintData &AData) const
{
    // A disabled item is never hot, so it keeps its normal colour while selected or pressed; each
    // scheme swaps black and white between hot and normal.
    const bool hot = (AData.Selected || AData.Down) && AData.Enabled;
    switch (ActiveColorSchemeIndex()) {
    case 0:
        return hot ? clBlack : clWhite;
    case 1:
        return hot ? clWhite : clBlack;
    default:
        return clNone;
    }
}

void TvelThemeQuintrel::PaintSelection(TvelCanvas &ACanvas, const TRect &ARect)
{
    const auto [L, T, R, B] = ARect;
    const TColor s = GetSelectionColor(0);
    // Three layers: white fades into the selection colour over the top 3 rows, the selection
    // colour fades to black over the rest, then a solid fill covers all but the last 3 rows. In a
    // 22-row item the dark gradient spans rows 3 to 21, and only its darkest rows, 19 to 21, stay
    // visible.
    GradientFillCanvas(ACanvas, clWhite, s, TRect(L, T, R, T + 3), gdVertical);
    GradientFillCanvas(ACanvas, s, clBlack, TRect(L, T + 3, R, B), gdVertical);
    FillSolid(ACanvas, s, TRect(L, T + 3, R, B - 3));
}

void TvelThemeQuintrel::DrawImage(TvelCanvas &ACanvas, const TvelItemPaintData &AData, int X, int Y, bool AHot)
{
    // The hot variant is the next image in the list, so hot image 4 draws image 5; a last image
    // has none, and DrawListImage then draws nothing.
    DrawListImage(ACanvas, AData.Images, AData.ImageIndex + (AHot ? 1 : 0), X, Y, AData.Enabled);
}

void TvelThemeQuintrel::PaintMenuBackGround(TvelCanvas &ACanvas, const TRect &ARect, QWidget *AvelMenuViewer, int)
{
    SelectFont(ACanvas);
    const IvelThemedControl *viewer = ThemedControl(AvelMenuViewer);
    // Black only in Varlek and only for a viewer whose Tag is 1; a widget that is not a themed
    // control takes the scheme background.
    const TColor back = ActiveColorSchemeIndex() == 0 && viewer && viewer->Tag() == 1 ? clBlack : GetBackGroundColor();
    const auto [L, T, R, B] = ARect;
    // The top band ends at row 4 of the canvas, as the bars it was made for start at row 0.
    GradientFillCanvas(ACanvas, 0x808080, back, TRect(L, T, R, 4), gdVertical);
    GradientFillCanvas(ACanvas, back, clBlack, TRect(L, B - 4, R, B), gdVertical);
    FillSolid(ACanvas, back, TRect(L, 4, R, B - 4));
}

void TvelThemeQuintrel::PaintMenuBorder(TvelCanvas &ACanvas, const TRect &ARect)
{
    SelectFont(ACanvas);
    VelmoraPaint::MenuBorder(ACanvas, ARect);
}

void TvelThemeQuintrel::PaintColumnSeparator(TvelCanvas &ACanvas, const TRect &ARect)
{
    SelectFont(ACanvas);
    VelmoraPaint::ColumnSeparator(ACanvas, ARect);
}

void TvelThemeQuintrel::PaintTexts(TvelCanvas &ACanvas, const TvelItemPaintData &AData)
{
    const TRect r = AData.ItemRect;
    const int spine = MenuSpineWidth(ACanvas, AData.Images);
    ACanvas.Brush.Style = bsClear;
    ACanvas.Font.Color = TextColor(AData);
    TRect caption(r.Left + spine + 14, r.Top, r.Right, r.Bottom);
    if (AData.ShowMenuNumbers) {
        // The number is right-aligned in a box as wide as "XX.", so the dots line up, and the
        // caption moves to 4 pixels after it: with a 16-pixel spine and "XX." 20 pixels wide, the
        // number spans 18 to 38 and the caption starts at 42.
        TRect number(r.Left + spine + 2, r.Top, 0, r.Bottom);
        number.Right = number.Left + ACanvas.TextWidth(QStringLiteral("XX."));
        ACanvas.DrawText(QString::number(AData.MenuNumber) + u'.', number,
                         DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        caption.Left = number.Right + 4;
    }
    ACanvas.DrawText(AData.Caption, caption, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void TvelThemeQuintrel::PaintMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    SelectFont(ACanvas);
    const TRect r = APaintData.ItemRect;
    if (APaintData.Selected && APaintData.Enabled)
        PaintSelection(ACanvas, r);
    PaintTexts(ACanvas, APaintData);
    // The image goes after the texts at 4 right and 3 down, its hot variant chosen by Selected.
    if (APaintData.Images && APaintData.ShowMenuImages && APaintData.ImageIndex >= 0)
        DrawImage(ACanvas, APaintData, r.Left + 4, r.Top + 3, APaintData.Selected);
}

void TvelThemeQuintrel::PaintSubMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    PaintMenuItem(ACanvas, APaintData);
    const TRect r = APaintData.ItemRect;
    // The arrow takes the text colour, so it follows the same swap on the highlight; it sits 10
    // pixels from the right edge and 2 above the centre.
    SolidArrow(ACanvas, TextColor(APaintData), sdRight, QPoint(r.Right - 10, (r.Top + r.Bottom) / 2 - 2), 3);
}

void TvelThemeQuintrel::PaintSeparatorMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    SelectFont(ACanvas);
    const TRect r = APaintData.ItemRect;
    DrawLine(ACanvas, 0xC5C5C5, r.Left + 33, r.Top, r.Right, r.Top);
}

void TvelThemeQuintrel::PaintRootMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    SelectFont(ACanvas);
    const TRect r = APaintData.ItemRect;
    // A root item is painted only as a sub-item or on a toolbar; any other mode leaves it blank,
    // and the toolbar look highlights a selected item even when disabled.
    if (APaintData.PaintRootItems == priAsSubItems) {
        PaintMenuItem(ACanvas, APaintData);
    } else if (APaintData.PaintRootItems == priAsToolbar) {
        if (APaintData.Selected)
            PaintSelection(ACanvas, r);
        ACanvas.Brush.Style = bsClear;
        ACanvas.Font.Color = TextColor(APaintData);
        TRect box(r.Left + 4, r.Top + 4, r.Right - 4, r.Bottom - 4);
        ACanvas.DrawText(APaintData.Caption, box, DT_BOTTOM | DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (APaintData.ShowMenuImages && APaintData.Images) {
            const QPoint at = RootImagePosition(ACanvas, APaintData);
            DrawListImage(ACanvas, APaintData.Images, APaintData.ImageIndex, at.x(), at.y(), APaintData.Enabled);
        }
    }
}

void TvelThemeQuintrel::PaintRootSubMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    SelectFont(ACanvas);
    const TRect r = APaintData.ItemRect;
    const TColor color = TextColor(APaintData);
    switch (APaintData.PaintRootItems) {
    case priAsSubItems:
        PaintSubMenuItem(ACanvas, APaintData);
        break;
    case priAsToolbar: {
        if (APaintData.Selected)
            PaintSelection(ACanvas, r);
        // The caption band sits 3 pixels above the bottom and is h high, the text height of "Wp"
        // plus 2, or 0 without captions.
        const int h = CaptionBandHeight(ACanvas, APaintData);
        ACanvas.Brush.Style = bsClear;
        ACanvas.Font.Color = color;
        TRect caption(r.Left, r.Bottom - h - 3, r.Right, r.Bottom - 3);
        ACanvas.DrawText(APaintData.Caption, caption, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (APaintData.ShowMenuImages && APaintData.Images) {
            const QPoint at = RootImagePosition(ACanvas, APaintData, 8);
            DrawListImage(ACanvas, APaintData.Images, APaintData.ImageIndex, at.x(), at.y(), APaintData.Enabled);
        }
        // The down arrow sits 8 pixels past the right end of the centred caption, at the item's
        // vertical centre, while the image above shifts 8 pixels left.
        SolidArrow(
            ACanvas, color, sdDown,
            QPoint((r.Left + r.Right) / 2 + ACanvas.TextWidth(APaintData.Caption) / 2 + 8, (r.Top + r.Bottom) / 2), 3);
        break;
    }
    case priAsMenu: {
        if (APaintData.Selected)
            PaintSelection(ACanvas, r);
        ACanvas.Brush.Style = bsClear;
        ACanvas.Font.Color = color;
        TRect box = r;
        ACanvas.DrawText(APaintData.Caption, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        break;
    }
    }
}

void TvelThemeQuintrel::PaintRootSeparatorMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    SelectFont(ACanvas);
    const TRect r = APaintData.ItemRect;
    if (APaintData.PaintRootItems == priAsSubItems) {
        PaintSeparatorMenuItem(ACanvas, APaintData);
    } else if (APaintData.PaintRootItems == priAsToolbar) {
        // Sub-item mode reuses the menu separator; on a toolbar the separator is one vertical line
        // in the text colour, 2 pixels short of both ends.
        const int x = (r.Left + r.Right) / 2;
        DrawLine(ACanvas, TextColor(APaintData), x, r.Top + 2, x, r.Bottom - 2);
    }
}

void TvelThemeQuintrel::PaintToolbarItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    SelectFont(ACanvas);
    ACanvas.Brush.Style = bsClear;
    ACanvas.Font.Color = TextColor(APaintData);
    TRect r = APaintData.ItemRect;
    const bool hot = (APaintData.Selected || APaintData.Down) && APaintData.Enabled;
    const IvelThemedControl *toolbar = ThemedControl(APaintData.Toolbar);
    if (hot)
        PaintSelection(ACanvas, r);
    else if (toolbar && toolbar->DrawOwnBackground())
        PaintMenuBackGround(ACanvas, r, APaintData.Toolbar, 1);
    TRect a;
    if (APaintData.HasDropDownMenu) {
        // The drop-down part is cut off the right side, 12 pixels wide when the toolbar is not a
        // themed control; caption and image centre in what remains.
        const int w = toolbar ? toolbar->DropDownWidth() : 12;
        a = TRect(r.Right - w, r.Top, r.Right, r.Bottom);
        r.Right -= w;
    }
    // The caption box reaches the text height of "Wp" plus 2 above the bottom; its top also bounds
    // the image area when captions show.
    const TRect caption(r.Left + 2, r.Bottom - ACanvas.TextHeight(QStringLiteral("Wp")) - 2, r.Right - 2, r.Bottom);
    if (APaintData.ShowMenuCaptions) {
        ACanvas.Brush.Style = bsClear;
        ACanvas.Font.Color = TextColor(APaintData);
        TRect box = caption;
        ACanvas.DrawText(APaintData.Caption, box, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (APaintData.HasDropDownMenu) {
        const TColor pen = ACanvas.Pen.Color;
        if (APaintData.Selected && APaintData.Enabled)
            PaintDropDownHighlight(ACanvas, a);
        SolidArrow(ACanvas, TextColor(APaintData), sdDown,
                   QPoint(a.Left + (a.Right - a.Left - 5) / 2, a.Top + (a.Bottom - a.Top - 3) / 2), 3);
        ACanvas.Pen.Color = pen;
    }
    const TvelImageList *images = APaintData.Images;
    if (!images || !APaintData.ShowMenuImages || APaintData.ImageIndex < 0)
        return;
    const TRect box = ImageBoxAtOwnSize(r, images, APaintData.ShowMenuCaptions ? caption.Top : r.Bottom);
    DrawImage(ACanvas, APaintData, box.Left, box.Top, hot);
}

void TvelThemeQuintrel::PaintSeparatorToolbarItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    SelectFont(ACanvas);
    const TRect r = APaintData.ItemRect;
    const IvelThemedControl *toolbar = ThemedControl(APaintData.Toolbar);
    if (toolbar && toolbar->DrawOwnBackground())
        PaintMenuBackGround(ACanvas, r, APaintData.Toolbar, 1);
    const int x = r.Left + (r.Right - r.Left) / 2;
    DrawLine(ACanvas, clBtnShadow, x - 1, r.Top + 2, x - 1, r.Bottom - 2);
    DrawLine(ACanvas, clBtnHighlight, x, r.Top + 2, x, r.Bottom - 2);
}

int TvelThemeQuintrel::MenuSpineWidth(TvelCanvas &ACanvas, const TvelImageList *AImageList)
{
    SelectFont(ACanvas);
    return AImageList ? AImageList->Width() : 0;
}

int TvelThemeQuintrel::MenuItemHeight(TvelCanvas &ACanvas, TvelComponent *AItem)
{
    SelectFont(ACanvas);
    return ImageListItemHeight(AItem, 3);
}

int TvelThemeQuintrel::MenuItemWidth(TvelCanvas &ACanvas, const QString &AText)
{
    SelectFont(ACanvas);
    // Measured on a display device of its own in its default font.
    QImage display(1, 1, QImage::Format_RGB32);
    // 96 dots per inch given per metre, 96 / 0.0254 rounded to 3780, so text is measured at the
    // design density on any screen.
    display.setDotsPerMeterX(qRound(96 / 0.0254));
    display.setDotsPerMeterY(qRound(96 / 0.0254));
    QPainter painter(&display);
    TvelCanvas measure(painter);
    measure.Font = TvelFont();
    measure.Font.Size = MenuFontSize();
    return measure.TextWidth(AText);
}
