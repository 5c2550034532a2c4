/*
 * Paints the Velmora theme and shares its painters with derived themes. Each TvelThemeVelmora
 * painter builds a TvelVelmoraLook from the active colour scheme with Look() and hands it to a
 * free function in VelmoraPaint; look fields that Look() leaves alone, such as sizes and switches,
 * keep the values the look starts with. Painters for sub-menu and root items call back through the
 * TvelTheme, so a derived theme's own menu-item painter draws their body.
 */
#include "velThemeVelmora.h"

#include "velMenuEditorEx.h"
#include "velMenuUtils.h"
#include "velMulDiv.h"
#include "velThemePaint.h"

namespace {

constexpr TColor ColumnSeparatorDark = 0xC5C5C5;
constexpr TColor ColumnSeparatorLight = 0xF5F5F5;
constexpr TColor BorderOuter = 0xAEA9A6;
constexpr TColor BorderInner = 0xF5F5F5;
constexpr TColor SeparatorLine = 0xC5C5C5;
constexpr TColor ArrowEnabled = 0xC57E6A;
constexpr TColor ArrowDisabled = 0x87807D;
constexpr TColor SelectionCornerPixel = 0xFAFAFA;
constexpr TColor OutlookFill = 0xE6E0DB;
constexpr TColor OutlookTopLine = 0xFAF3EF;
constexpr TColor OutlookBottomLine = 0xCCC1BB;
constexpr TColor TileFrame = 0xB3B3B3;
constexpr TColor DisabledTile = 0x7ACEBA;

TColor TextColorOf(const TvelVelmoraLook &ALook, bool AEnabled)
{
    return AEnabled ? ALook.TextColor : ALook.DisabledTextColor;
}

// The caption at the bottom centre of the item, inset 4 pixels on each side, in the enabled or
// disabled text colour.
void BottomCaption(TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, const TvelItemPaintData &AData)
{
    ACanvas.Brush.Style = bsClear;
    ACanvas.Font.Color = TextColorOf(ALook, AData.Enabled);
    const TRect r = AData.ItemRect;
    TRect box(r.Left + 4, r.Top + 4, r.Right - 4, r.Bottom - 4);
    ACanvas.DrawText(AData.Caption, box, DT_BOTTOM | DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
}

} // namespace

namespace VelmoraPaint {

int Size(const TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, int ASize)
{
    // Look sizes are design sizes; only a look with Scaled set converts them to the device's
    // pixels per inch.
    return ALook.Scaled ? ScaledSize(ACanvas, ASize) : ASize;
}

void Spine(TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, const TRect &ARect)
{
    // With w = 22 the fill covers columns 0 to 21 from the left edge, the dark line lies on column
    // 21 and the light line on column 22, just outside the spine.
    const int w = Size(ACanvas, ALook, ALook.SpineWidth);
    FillSolid(ACanvas, ALook.SpineColor, TRect(ARect.Left, ARect.Top, ARect.Left + w, ARect.Bottom));
    DrawLine(ACanvas, ALook.SpineLineColor, ARect.Left + w - 1, ARect.Top, ARect.Left + w - 1, ARect.Bottom);
    DrawLine(ACanvas, ColumnSeparatorLight, ARect.Left + w, ARect.Top, ARect.Left + w, ARect.Bottom);
}

void Selection(TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, const TRect &ARect)
{
    // Three nested layers, frame, fill and centre, each one pixel inside the one before; a trimmed
    // look shortens the frame by its last row and overwrites single corner pixels of the frame and
    // fill.
    const auto [L, T, R, B] = ARect;
    TRect o = ARect;
    if (ALook.SelectionTrimmed)
        o.Bottom = B - 1;
    // Frame and fill switch gradients at the middle row of ARect, not of the trimmed rectangle.
    const int m = (T + B) / 2;
    GradientFillCanvas(ACanvas, ALook.SelectionFrame[0], ALook.SelectionFrame[1], TRect(o.Left, o.Top, o.Right, m),
                       gdVertical);
    GradientFillCanvas(ACanvas, ALook.SelectionFrame[2], ALook.SelectionFrame[3], TRect(o.Left, m, o.Right, o.Bottom),
                       gdVertical);
    if (ALook.SelectionTrimmed) {
        ACanvas.SetPixel(o.Left, o.Top, SelectionCornerPixel);
        ACanvas.SetPixel(o.Right - 1, o.Top, SelectionCornerPixel);
        ACanvas.SetPixel(o.Left, o.Bottom - 1, SelectionCornerPixel);
        ACanvas.SetPixel(o.Right - 1, o.Bottom - 1, SelectionCornerPixel);
    }
    const TRect i(o.Left + 1, o.Top + 1, o.Right - 1, o.Bottom - 1);
    GradientFillCanvas(ACanvas, ALook.SelectionFill[0], ALook.SelectionFill[1], TRect(i.Left, i.Top, i.Right, m),
                       gdVertical);
    GradientFillCanvas(ACanvas, ALook.SelectionFill[2], ALook.SelectionFill[3], TRect(i.Left, m, i.Right, i.Bottom),
                       gdVertical);
    if (ALook.SelectionTrimmed) {
        ACanvas.SetPixel(i.Left, i.Top, ALook.SelectionCorner[0]);
        ACanvas.SetPixel(i.Right - 1, i.Top, ALook.SelectionCorner[0]);
        ACanvas.SetPixel(i.Left, i.Bottom - 1, ALook.SelectionCorner[1]);
        ACanvas.SetPixel(i.Right - 1, i.Bottom - 1, ALook.SelectionCorner[1]);
    }
    const TRect j(i.Left + 1, i.Top + 1, i.Right - 1, i.Bottom - 1);
    // The centre switches at 40 % of the height instead: for T = 0 and B = 22, 8.8 rounds to 9, so
    // rows 2 to 8 take the upper gradient.
    const int m2 = RoundHalfToEven(T + (B - T) * 0.4);
    GradientFillCanvas(ACanvas, ALook.Selection[0], ALook.Selection[1], TRect(j.Left, j.Top, j.Right, m2), gdVertical);
    GradientFillCanvas(ACanvas, ALook.Selection[1], ALook.Selection[2], TRect(j.Left, m2, j.Right, j.Bottom),
                       gdVertical);
}

void MenuBackGround(TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, const TRect &ARect, QWidget *AViewer, int ARows)
{
    const IvelThemedControl *viewer = ThemedControl(AViewer);
    const TvelThemedControlKind kind = viewer ? viewer->ThemedControlKind() : tckMenuViewer;
    // A toolbar paints the bands like a menu bar: the flat fill it took without the
    // platform's visual styles has no place here, where they are always on.
    if (kind == tckPopupView) {
        // A popup view gets a flat window-colour fill whatever ARows says; a widget that is not a
        // themed control is painted as a menu viewer.
        FillSolid(ACanvas, clWindow, ARect);
    } else if (ARows > 0) {
        // A remainder below the last band stays unpainted.
        const int band = ARect.Height() / ARows;
        // Each band repeats the full gradient: 50 rows in 3 bands gives bands of 16 with rows 48
        // and 49 left as they were, and an ARows of 0 or less paints nothing.
        for (int row = 0; row < ARows; ++row) {
            const int top = ARect.Top + row * band;
            GradientFillCanvas(ACanvas, ALook.BarFromColor, ALook.BarToColor,
                               TRect(ARect.Left, top, ARect.Right, top + band), gdVertical);
        }
    }
}

void MenuBorder(TvelCanvas &ACanvas, const TRect &ARect)
{
    ACanvas.Brush.Style = bsSolid;
    ACanvas.Brush.Color = BorderOuter;
    // FrameRect outlines in the brush colour, so the brush is set for each one-pixel frame, the
    // second one pixel inside the first.
    ACanvas.FrameRect(ARect);
    ACanvas.Brush.Color = BorderInner;
    ACanvas.FrameRect(TRect(ARect.Left + 1, ARect.Top + 1, ARect.Right - 1, ARect.Bottom - 1));
}

void ColumnSeparator(TvelCanvas &ACanvas, const TRect &ARect)
{
    DrawLine(ACanvas, ColumnSeparatorDark, ARect.Left, ARect.Top, ARect.Left, ARect.Bottom);
    DrawLine(ACanvas, ColumnSeparatorLight, ARect.Right, ARect.Top, ARect.Right, ARect.Bottom);
}

void MenuItem(TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, const TvelItemPaintData &AData)
{
    const TRect r = AData.ItemRect;
    // The same scaled width that Spine paints, so text and image positions line up with it.
    const int spine = Size(ACanvas, ALook, ALook.SpineWidth);
    Spine(ACanvas, ALook, r);
    if (AData.Selected && AData.Enabled)
        Selection(ACanvas, ALook, r);
    TRect x = r;
    // Text starts TextIndent past the spine; with numbers shown, the number is right-aligned in a
    // box as wide as "XX." and the caption moves 4 pixels past that box.
    x.Left = r.Left + spine + Size(ACanvas, ALook, ALook.TextIndent);
    ACanvas.Brush.Style = bsClear;
    ACanvas.Font.Color = TextColorOf(ALook, AData.Enabled);
    if (AData.ShowMenuNumbers) {
        TRect number = x;
        number.Right = x.Left + ACanvas.TextWidth(QStringLiteral("XX."));
        ACanvas.DrawText(QString::number(AData.MenuNumber) + u'.', number,
                         DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        x.Left = number.Right + 4;
    }
    ACanvas.DrawText(AData.Caption, x, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (!AData.Images || !AData.ShowMenuImages || AData.ImageIndex < 0)
        return;
    // With monochrome disabled images the enabled item gets no image here; a disabled one is drawn
    // by DrawGlyphMonochrome in the item rectangle moved 4 right and 3 down.
    if (ALook.MonochromeDisabledImages) {
        if (!AData.Enabled)
            DrawGlyphMonochrome(ACanvas, TRect(r.Left + 4, r.Top + 3, r.Right + 4, r.Bottom + 3), AData.Images,
                                AData.ImageIndex, 0xC8C8C8);
        return;
    }
    // The spine of this item's own column, also in the second and later columns.
    const TRect box(r.Left, r.Top, r.Left + spine, r.Bottom);
    // The image is stretched into a square as tall as the list's images and centred in the spine:
    // a 22-pixel spine, a 22-row item and 16-pixel images put it 3 in from the left and 3 down.
    const int side = AData.Images->Height();
    const int left = box.Left + (box.Width() - side) / 2;
    const int top = box.Top + (box.Height() - side) / 2;
    StretchListImage(ACanvas, AData.Images, AData.ImageIndex, TRect(left, top, left + side, top + side), AData.Enabled);
}

void SubMenuItem(TvelTheme &ATheme, TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, const TvelItemPaintData &AData)
{
    // The body comes from the theme's PaintMenuItem, so a derived theme's override draws it before
    // the arrow.
    ATheme.PaintMenuItem(ACanvas, AData);
    const TRect r = AData.ItemRect;
    if (ALook.ShadedSubMenuArrow) {
        PaintShadedSubMenuArrow(ACanvas, r, AData.Enabled);
        return;
    }
    // The plain arrow is 4 design pixels in size, placed 11 from the right edge with its location
    // 4 above the middle row.
    const int s = Size(ACanvas, ALook, 4);
    SolidArrow(ACanvas, AData.Enabled ? ArrowEnabled : ArrowDisabled, sdRight,
               QPoint(r.Right - Size(ACanvas, ALook, 11), (r.Top + r.Bottom) / 2 - s), s);
}

void SeparatorMenuItem(TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, const TvelItemPaintData &AData)
{
    const TRect r = AData.ItemRect;
    Spine(ACanvas, ALook, r);
    // The line starts SeparatorIndent past the spine and runs along the item's top row only.
    const int from = r.Left + Size(ACanvas, ALook, ALook.SpineWidth) + Size(ACanvas, ALook, ALook.SeparatorIndent);
    DrawLine(ACanvas, SeparatorLine, from, r.Top, r.Right, r.Top);
}

void RootMenuItem(TvelTheme &ATheme, TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, const TvelItemPaintData &AData)
{
    // Sub-item mode hands over to the theme's menu-item painter; a mode other than toolbar paints
    // nothing.
    if (AData.PaintRootItems == priAsSubItems) {
        ATheme.PaintMenuItem(ACanvas, AData);
        return;
    }
    if (AData.PaintRootItems != priAsToolbar)
        return;
    const TRect r = AData.ItemRect;
    // Selected alone triggers the highlight here, and the image is drawn as enabled whatever the
    // item's state.
    if (AData.Selected)
        Selection(ACanvas, ALook, r);
    if (AData.ShowMenuCaptions)
        BottomCaption(ACanvas, ALook, AData);
    if (AData.ShowMenuImages && AData.Images) {
        const QPoint at = RootImagePosition(ACanvas, AData);
        DrawListImage(ACanvas, AData.Images, AData.ImageIndex, at.x(), at.y(), true);
    }
}

void RootSubMenuItem(TvelTheme &ATheme, TvelCanvas &ACanvas, const TvelVelmoraLook &ALook,
                     const TvelItemPaintData &AData)
{
    const TRect r = AData.ItemRect;
    if (AData.PaintRootItems == priAsSubItems) {
        ATheme.PaintSubMenuItem(ACanvas, AData);
    } else if (AData.PaintRootItems == priAsToolbar) {
        if (AData.Selected)
            Selection(ACanvas, ALook, r);
        // h is the caption band height, the text height of "Wp" plus 2, or 0 without captions; the
        // caption sits in that band 3 pixels above the bottom.
        const int h = CaptionBandHeight(ACanvas, AData);
        const TColor color = TextColorOf(ALook, AData.Enabled);
        ACanvas.Brush.Style = bsClear;
        ACanvas.Font.Color = color;
        TRect caption(r.Left, r.Bottom - h - 3, r.Right, r.Bottom - 3);
        ACanvas.DrawText(AData.Caption, caption, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (AData.ShowMenuImages && AData.Images) {
            const QPoint at = RootImagePosition(ACanvas, AData, 8);
            DrawListImage(ACanvas, AData.Images, AData.ImageIndex, at.x(), at.y(), true);
        }
        // A small down triangle 6 wide and 3 high, centred in the height above the band and, with
        // images, half an image width plus 8 right of centre. For a 60 by 50 item at 0, 0 with h =
        // 16 and 32-pixel-wide images, cy = 17 and cx = 54, giving corners (48, 15), (54, 15) and
        // (51, 18).
        const int cy = (r.Top + r.Bottom - h) / 2;
        const int cx = (r.Left + r.Right) / 2 + (AData.Images ? AData.Images->Width() / 2 + 8 : 0);
        SolidPolygon(ACanvas, color, {QPoint(cx - 6, cy - 2), QPoint(cx, cy - 2), QPoint(cx - 3, cy + 1)});
    } else {
        // Every other mode, the menu-bar one included, draws the highlight and a caption centred
        // both ways.
        if (AData.Selected)
            Selection(ACanvas, ALook, r);
        ACanvas.Brush.Style = bsClear;
        ACanvas.Font.Color = TextColorOf(ALook, AData.Enabled);
        TRect caption = r;
        ACanvas.DrawText(AData.Caption, caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

void RootSeparatorMenuItem(TvelTheme &ATheme, TvelCanvas &ACanvas, const TvelVelmoraLook &ALook,
                           const TvelItemPaintData &AData)
{
    const TRect r = AData.ItemRect;
    if (AData.PaintRootItems == priAsSubItems) {
        ATheme.PaintSeparatorMenuItem(ACanvas, AData);
    } else if (AData.PaintRootItems == priAsToolbar) {
        const int x = (r.Left + r.Right) / 2;
        DrawLine(ACanvas, TextColorOf(ALook, true), x, r.Top + 2, x, r.Bottom - 2);
    }
}

void ToolbarItem(TvelTheme &ATheme, TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, const TvelItemPaintData &AData)
{
    ACanvas.Brush.Style = bsClear;
    ACanvas.Font.Color = TextColorOf(ALook, AData.Enabled);
    TRect r = AData.ItemRect;
    // hot covers pressed as well as selected buttons, never disabled ones.
    const bool hot = (AData.Selected || AData.Down) && AData.Enabled;
    const IvelThemedControl *toolbar = ThemedControl(AData.Toolbar);
    // A button that is not hot repaints the bar under itself, as a single band, only in a look
    // with PlainToolbarButtons and on a toolbar that draws its own background.
    if (hot)
        Selection(ACanvas, ALook, r);
    else if (ALook.PlainToolbarButtons && toolbar && toolbar->DrawOwnBackground())
        ATheme.PaintMenuBackGround(ACanvas, r, AData.Toolbar, 1);
    TRect a;
    if (AData.HasDropDownMenu) {
        // The drop-down part is a fixed 12 pixels cut off the right; caption and image centre in
        // what remains.
        a = TRect(r.Right - 12, r.Top, r.Right, r.Bottom);
        r.Right -= 12;
    }
    TRect caption(r.Left + 2, r.Bottom - ACanvas.TextHeight(QStringLiteral("Wp")) - 2, r.Right - 2, r.Bottom);
    if (AData.ShowMenuCaptions) {
        ACanvas.Brush.Style = bsClear;
        ACanvas.Font.Color = TextColorOf(ALook, AData.Enabled);
        TRect box = caption;
        ACanvas.DrawText(AData.Caption, box, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (AData.HasDropDownMenu) {
        const TColor pen = ACanvas.Pen.Color;
        if (AData.Selected && AData.Enabled)
            PaintDropDownHighlight(ACanvas, a);
        // The black arrow sits 3 pixels in from the part's left and is centred down: a 22-row part
        // puts it 9 rows down.
        SolidArrow(ACanvas, clBlack, sdDown, QPoint(a.Left + 3, a.Top + (a.Bottom - a.Top - 3) / 2), 3);
        ACanvas.Pen.Color = pen;
    }
    const TvelImageList *images = AData.Images;
    if (!images || !AData.ShowMenuImages || AData.ImageIndex < 0)
        return;
    const int captionTop = AData.ShowMenuCaptions ? caption.Top : r.Bottom;
    // With PlainToolbarButtons the only image drawn is a disabled one from a list of 16-pixel-high
    // images, tinted in its own-size box; every other case draws nothing here.
    if (ALook.PlainToolbarButtons) {
        const TRect box = ImageBoxAtOwnSize(r, images, captionTop);
        if (!AData.Enabled && images->Height() == 16)
            DrawGlyphTinted(ACanvas, box, images, AData.ImageIndex, 0);
        return;
    }
    const TRect box(r.Left, r.Top, r.Right, captionTop);
    // Otherwise a square image is stretched to fill the height above the caption and other shapes
    // keep their own size, both centred: a 40-wide area with the caption top 24 below the top
    // gives a 24-pixel square 8 from the left.
    const bool square = images->Width() == images->Height();
    const int w = square ? box.Height() : images->Width();
    const int h = square ? box.Height() : images->Height();
    const int left = box.Left + (box.Width() - w) / 2;
    const int top = box.Top + (box.Height() - h) / 2;
    StretchListImage(ACanvas, images, AData.ImageIndex, TRect(left, top, left + w, top + h), AData.Enabled);
}

void SeparatorToolbarItem(TvelTheme &ATheme, TvelCanvas &ACanvas, const TvelItemPaintData &AData)
{
    const TRect r = AData.ItemRect;
    const IvelThemedControl *toolbar = ThemedControl(AData.Toolbar);
    if (toolbar && toolbar->DrawOwnBackground())
        ATheme.PaintMenuBackGround(ACanvas, r, AData.Toolbar, 1);
    // In the middle of the item wherever it starts.
    const int x = r.Left + (r.Right - r.Left) / 2;
    // Shadow line then highlight line, side by side, make an etched groove over the full item
    // height.
    DrawLine(ACanvas, clBtnShadow, x - 1, r.Top, x - 1, r.Bottom);
    DrawLine(ACanvas, clBtnHighlight, x, r.Top, x, r.Bottom);
}

void Tile(TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, const TvelItemPaintData &AData)
{
    // A disabled tile takes one fixed colour at both ends, so its gradient is flat; an enabled one
    // shifts both scheme colours by its Lighten.
    TColor c1 = DisabledTile;
    TColor c2 = DisabledTile;
    if (AData.Enabled) {
        c1 = ShiftColor(ALook.TileFromColor, AData.Lighten);
        c2 = ShiftColor(ALook.TileToColor, AData.Lighten);
    }
    // The frame is the whole item filled in grey; the gradient body then covers all but its outer
    // pixel ring, running in the item's own BGGradientDirection.
    FillSolid(ACanvas, TileFrame, AData.ItemRect);
    const TRect body(AData.ItemRect.Left + 1, AData.ItemRect.Top + 1, AData.ItemRect.Right - 1,
                     AData.ItemRect.Bottom - 1);
    const auto [L, T, R, B] = body;
    GradientFillCanvas(ACanvas, c1, c2, body, AData.BGGradientDirection);
    SelectTileFont(ACanvas, AData);
    if (AData.ShowMenuNumbers) {
        const int left = L + Size(ACanvas, ALook, 5);
        const int top = T + Size(ACanvas, ALook, 5);
        const int side = Size(ACanvas, ALook, 30);
        // The number box is 30 design pixels square at 5, 5 from the body's corner, in the start
        // colour shifted by 50.
        PaintTileNumber(ACanvas, AData, TRect(left, top, left + side, top + side), ShiftColor(c1, 50));
    }
    // The picture size always scales to the device, unlike the look's own sizes; a look without
    // TilePicture passes 0, which leaves the picture out.
    PaintTileCaptionAndPicture(ACanvas, AData, body, ALook.TilePicture ? ScaledSize(ACanvas, 80) : 0);
    if (AData.HasChilds) {
        // A tile with children gets a triangle in its top-right corner, with legs of 20 design
        // pixels on a body at least 100 high and 14 below that.
        const int a = Size(ACanvas, ALook, body.Height() >= 100 ? 20 : 14);
        // clNone as corner colour means the end colour shifted by -30.
        const TColor color = ALook.TileCornerColor != clNone ? ALook.TileCornerColor : ShiftColor(c2, -30);
        ACanvas.Pen.Width = 0;
        SolidPolygon(ACanvas, color, {QPoint(R - a - 1, T), QPoint(R - 1, T), QPoint(R - 1, T + a)});
    }
}

void OutlookBarHeader(TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, TvelItemPaintData AData)
{
    OutlookBarGroup(ACanvas, AData);
    // The group background and header text colour are set even for a collapsed header, which draws
    // nothing else.
    ACanvas.Brush.Style = bsClear;
    ACanvas.Font.Color = ALook.OutlookHeaderTextColor;
    if (AData.Collapsed)
        return;
    // r refers into the copied paint data, so moving its left edge past the glyph only narrows the
    // text box here.
    TRect &r = AData.ItemRect;
    if (!AData.Glyph.isNull()) {
        // The glyph sits 4 in from the left and is centred down; the caption starts 6 pixels past
        // the glyph's right edge and ends 6 before the item's, with an ellipsis when too long.
        ACanvas.Draw(r.Left + 4, r.Top + r.Height() / 2 - AData.Glyph.height() / 2, AData.Glyph);
        r.Left += AData.Glyph.width() + 4;
    }
    TRect box(r.Left + 6, r.Top, r.Right - 6, r.Bottom);
    ACanvas.DrawText(AData.Caption, box, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void OutlookBarGroup(TvelCanvas &ACanvas, const TvelItemPaintData &AData)
{
    const TRect r = AData.ItemRect;
    FillSolid(ACanvas, OutlookFill, r);
    DrawLine(ACanvas, OutlookTopLine, r.Left, r.Top, r.Right, r.Top);
    DrawLine(ACanvas, OutlookBottomLine, r.Left, r.Bottom - 1, r.Right, r.Bottom - 1);
}

void OutlookBarFooter(TvelCanvas &ACanvas, const TvelItemPaintData &AData)
{
    const TRect r = AData.ItemRect;
    // The footer leaves its first row unpainted and starts fill and light line one row lower than
    // a group does.
    FillSolid(ACanvas, OutlookFill, TRect(r.Left, r.Top + 1, r.Right, r.Bottom - 1));
    DrawLine(ACanvas, OutlookTopLine, r.Left, r.Top + 1, r.Right, r.Top + 1);
    DrawLine(ACanvas, OutlookBottomLine, r.Left, r.Bottom - 1, r.Right, r.Bottom - 1);
}

void OutlookBarSplitter(TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, const TRect &ARect)
{
    // The line takes the top row and the gradient starts at Top + 2, so row Top + 1 keeps whatever
    // lay there.
    DrawLine(ACanvas, ALook.SplitterLineColor, ARect.Left, ARect.Top, ARect.Right, ARect.Top);
    GradientFillCanvas(ACanvas, ALook.SplitterFromColor, ALook.SplitterToColor,
                       TRect(ARect.Left, ARect.Top + 2, ARect.Right, ARect.Bottom), gdVertical);
}

int MenuItemHeight(TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, TvelComponent *AItem)
{
    // Separators are tested first, so one gets 2 even if its class also passes a later test;
    // anything that is not a menu entry has height 0.
    if (dynamic_cast<TvelSeparatorMenuItemEx *>(AItem))
        return Size(ACanvas, ALook, 2);
    if (dynamic_cast<TvelMenuItemEx *>(AItem) || dynamic_cast<TvelSubMenuItemEx *>(AItem))
        return Size(ACanvas, ALook, 22);
    return 0;
}

} // namespace VelmoraPaint

QString TvelThemeVelmora::ColorScheme(int AIndex)
{
    // Five names for scheme indexes 0 to 4; QStringList::value gives an empty string for any
    // other.
    static const QStringList schemes = {QStringLiteral("Blue"), QStringLiteral("Black"), QStringLiteral("Silver"),
                                        QStringLiteral("Green"), QStringLiteral("Gray")};
    return schemes.value(AIndex);
}

TColor TvelThemeVelmora::GetSelectionColor(int AIndex)
{
    // Three selection roles per scheme: Blue, Black and Silver share one row, Green's row is
    // worked out at each call from shifted greens, and Gray has its own.
    static constexpr TColor first[] = {0xB2F1F9, 0x8AE4FD, 0xDFFCFC};
    static constexpr TColor gray[] = {0xFFFFFF, 0xC3C3C3, 0xE7E3E0};
    if (AIndex < 0 || AIndex > 2)
        return clNone;
    switch (ActiveColorSchemeIndex()) {
    case 0:
    case 1:
    case 2:
        return first[AIndex];
    case 3: {
        const TColor green[] = {0xB6DDD1, ShiftColor(0x46B77B, 20), ShiftColor(0xB6DDD1, 20)};
        return green[AIndex];
    }
    case 4:
        return gray[AIndex];
    default:
        return clNone;
    }
}

TColor TvelThemeVelmora::TextColor(bool AEnabled)
{
    const int k = ActiveColorSchemeIndex();
    // A negative scheme index gives clNone even for disabled text; otherwise every scheme draws
    // disabled text in button shadow.
    if (k < 0)
        return clNone;
    if (!AEnabled)
        return clBtnShadow;
    static constexpr TColor enabled[] = {0x6E1500, 0x5C534C, 0x464646, 0x464646, 0x464646};
    return enabled[k];
}

TColor TvelThemeVelmora::FourColorRole(const TColor (&AFirstSchemes)[4], int AIndex)
{
    // Maps the four frame or fill roles onto the three selection colours for Green and Gray: roles
    // 0, 1, 2 and 3 take selection colours 0, 1, 1 and 2, so Green's role 2 is 0x46B77B shifted by
    // 20.
    static constexpr int fromSelection[] = {0, 1, 1, 2};
    if (AIndex < 0 || AIndex > 3)
        return clNone;
    const int k = ActiveColorSchemeIndex();
    if (k >= 0 && k <= 2)
        return AFirstSchemes[AIndex];
    return k < 0 ? clNone : GetSelectionColor(fromSelection[AIndex]);
}

TColor TvelThemeVelmora::SelectionFrameColor(int AIndex)
{
    static constexpr TColor first[] = {0x99CEDB, 0x77A8C1, 0x76A7C0, 0xB3D0D7};
    return FourColorRole(first, AIndex);
}

TColor TvelThemeVelmora::SelectionFillColor(int AIndex)
{
    static constexpr TColor first[] = {0xFBFFFF, 0xE3F9FF, 0xC9F2FF, 0xB5F8FF};
    return FourColorRole(first, AIndex);
}

TColor TvelThemeVelmora::SelectionCornerColor(int AIndex)
{
    static constexpr TColor first[] = {0xEEF9FB, 0xA2ECF6};
    if (AIndex < 0 || AIndex > 1)
        return clNone;
    const int k = ActiveColorSchemeIndex();
    if (k >= 0 && k <= 2)
        return first[AIndex];
    // Green and Gray cross the selection colours over: corner 0 takes selection colour 1, and
    // corner 1 takes colour 0.
    return k < 0 ? clNone : GetSelectionColor(1 - AIndex);
}

TColor TvelThemeVelmora::TileGradientColor(int AIndex)
{
    static constexpr TColor first[] = {0xEEF9FB, 0xA2ECF6};
    static constexpr TColor green[] = {0x19B47F, 0x209C5B};
    if (AIndex < 0 || AIndex > 1)
        return clNone;
    const int k = ActiveColorSchemeIndex();
    if (k < 0)
        return clNone;
    return k <= 2 ? first[AIndex] : green[AIndex];
}

TvelVelmoraLook TvelThemeVelmora::Look()
{
    // Outlook-bar header text and splitter by scheme; Green and Gray take Silver's neutral row.
    struct TOutlook
    {
        TColor HeaderText, SplitterLine, SplitterFrom, SplitterTo;
    };
    static constexpr TOutlook outlook[] = {{0x8B4215, 0xCF9365, 0xFFEFE3, 0xFFD6B6},
                                           {0x8B4215, 0x74706F, 0xBFA7A8, 0x977677},
                                           {0x000000, 0x5C534C, 0xF2F1F0, 0xCEC8C3},
                                           {0x000000, 0x5C534C, 0xF2F1F0, 0xCEC8C3},
                                           {0x000000, 0x5C534C, 0xF2F1F0, 0xCEC8C3}};
    // Built new on each call, so the look follows a change of scheme at the next paint.
    TvelVelmoraLook look;
    const int k = ActiveColorSchemeIndex();
    look.TextColor = TextColor(true);
    look.DisabledTextColor = TextColor(false);
    for (int i = 0; i < 4; ++i) {
        look.SelectionFrame[i] = SelectionFrameColor(i);
        look.SelectionFill[i] = SelectionFillColor(i);
    }
    for (int i = 0; i < 2; ++i)
        look.SelectionCorner[i] = SelectionCornerColor(i);
    for (int i = 0; i < 3; ++i)
        look.Selection[i] = GetSelectionColor(i);
    // Only Green and Gray draw the selection untrimmed, without the shortened frame and corner
    // pixels.
    look.SelectionTrimmed = k != 3 && k != 4;
    look.TileFromColor = TileGradientColor(0);
    look.TileToColor = TileGradientColor(1);
    if (k >= 0) {
        look.OutlookHeaderTextColor = outlook[k].HeaderText;
        look.SplitterLineColor = outlook[k].SplitterLine;
        look.SplitterFromColor = outlook[k].SplitterFrom;
        look.SplitterToColor = outlook[k].SplitterTo;
    }
    return look;
}

void TvelThemeVelmora::PaintMenuBackGround(TvelCanvas &ACanvas, const TRect &ARect, QWidget *AvelMenuViewer, int ARows)
{
    VelmoraPaint::MenuBackGround(ACanvas, Look(), ARect, AvelMenuViewer, ARows);
}

void TvelThemeVelmora::PaintMenuBorder(TvelCanvas &ACanvas, const TRect &ARect)
{
    VelmoraPaint::MenuBorder(ACanvas, ARect);
}

void TvelThemeVelmora::PaintMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    VelmoraPaint::MenuItem(ACanvas, Look(), APaintData);
}

void TvelThemeVelmora::PaintSubMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    VelmoraPaint::SubMenuItem(*this, ACanvas, Look(), APaintData);
}

void TvelThemeVelmora::PaintSeparatorMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    VelmoraPaint::SeparatorMenuItem(ACanvas, Look(), APaintData);
}

void TvelThemeVelmora::PaintToolbarItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    VelmoraPaint::ToolbarItem(*this, ACanvas, Look(), APaintData);
}

void TvelThemeVelmora::PaintSeparatorToolbarItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    VelmoraPaint::SeparatorToolbarItem(*this, ACanvas, APaintData);
}

void TvelThemeVelmora::PaintTile(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    VelmoraPaint::Tile(ACanvas, Look(), APaintData);
}

void TvelThemeVelmora::PaintRootMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    VelmoraPaint::RootMenuItem(*this, ACanvas, Look(), APaintData);
}

void TvelThemeVelmora::PaintRootSubMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    VelmoraPaint::RootSubMenuItem(*this, ACanvas, Look(), APaintData);
}

void TvelThemeVelmora::PaintRootSeparatorMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    VelmoraPaint::RootSeparatorMenuItem(*this, ACanvas, Look(), APaintData);
}

void TvelThemeVelmora::PaintColumnSeparator(TvelCanvas &ACanvas, const TRect &ARect)
{
    VelmoraPaint::ColumnSeparator(ACanvas, ARect);
}

void TvelThemeVelmora::PaintEmptyMenuSpace(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    // Empty menu space shows only the spine, so the column continues below the last item.
    VelmoraPaint::Spine(ACanvas, Look(), APaintData.ItemRect);
}

void TvelThemeVelmora::PaintOutlookBarHeader(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    VelmoraPaint::OutlookBarHeader(ACanvas, Look(), APaintData);
}

void TvelThemeVelmora::PaintOutlookBarGroup(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    VelmoraPaint::OutlookBarGroup(ACanvas, APaintData);
}

void TvelThemeVelmora::PaintOutlookBarFooter(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    VelmoraPaint::OutlookBarFooter(ACanvas, APaintData);
}

void TvelThemeVelmora::PaintOutlookBarSplitter(TvelCanvas &ACanvas, const TRect &ASplitterRect)
{
    VelmoraPaint::OutlookBarSplitter(ACanvas, Look(), ASplitterRect);
}

int TvelThemeVelmora::MenuSpineWidth(TvelCanvas &ACanvas, const TvelImageList *)
{
    return ScaledSize(ACanvas, 22);
}

int TvelThemeVelmora::MenuItemHeight(TvelCanvas &ACanvas, TvelComponent *AItem)
{
    // Heights come from a default-constructed look, so the scheme plays no part, and that look's
    // starting Scaled value decides whether they follow the device density.
    return VelmoraPaint::MenuItemHeight(ACanvas, TvelVelmoraLook(), AItem);
}
