/*
 * Paints the plain fallback theme in system colours. PaintMenuItem does most of the work, and the
 * other paint methods build on it. PaintSubMenuItem adds a right-pointing arrow, and
 * PaintRootMenuItem reuses it when bar entries are painted as sub-items. Bar entries are painted
 * one of three ways, chosen by the PaintRootItems value of each call: as popup entries, as toolbar
 * buttons or as a plain menu bar. The local helpers share the menu-bar and toolbar looks, and the
 * canvas primitives come from velThemePaint.
 */
#include "velThemeDefault.h"

#include "velThemePaint.h"

namespace {

// A menu bar entry as a plain menu: a highlight bar when selected, the caption centred.
void PaintAsMenu(TvelCanvas &ACanvas, const TvelItemPaintData &AData)
{
    // Unselected bar entries get no fill, so the bar's own background shows through.
    if (AData.Selected)
        FillSolid(ACanvas, clHighlight, AData.ItemRect);
    // A clear brush keeps DrawText from painting a box behind the caption over the highlight fill.
    ACanvas.Brush.Style = bsClear;
    ACanvas.Font.Color = AData.Selected ? clHighlightText : clWindowText;
    TRect box = AData.ItemRect;
    ACanvas.DrawText(AData.Caption, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// The raised or, while pressed, sunken frame of a hot toolbar entry.
void HotFrame(TvelCanvas &ACanvas, const TvelItemPaintData &AData)
{
    // An unselected toolbar entry gets no frame at all.
    if (!AData.Selected)
        return;
    // Swapping the highlight and shadow colours turns the raised frame into a sunken one.
    if (AData.Down)
        Frame3D(ACanvas, AData.ItemRect, clBtnShadow, clBtnHighlight);
    else
        Frame3D(ACanvas, AData.ItemRect, clBtnHighlight, clBtnShadow);
}

// Disabled captions are drawn in the shadow colour instead of the window text colour.
TColor CaptionColor(const TvelItemPaintData &AData)
{
    return AData.Enabled ? clWindowText : clBtnShadow;
}

} // namespace

// Only the rectangle is used; the viewer and the row count make no difference to this theme.
void TvelThemeDefault::PaintMenuBackGround(TvelCanvas &ACanvas, const TRect &ARect, QWidget *, int)
{
    FillSolid(ACanvas, clMenu, ARect);
}

// Three nested rings fill the 3-pixel border from the header: an outer light/dark-shadow frame, an
// inner highlight/shadow frame and a clBtnFace ring one pixel further in.
void TvelThemeDefault::PaintMenuBorder(TvelCanvas &ACanvas, const TRect &ARect)
{
    const TRect inner(ARect.Left + 1, ARect.Top + 1, ARect.Right - 1, ARect.Bottom - 1);
    Frame3D(ACanvas, ARect, cl3DLight, cl3DDkShadow);
    Frame3D(ACanvas, inner, clBtnHighlight, clBtnShadow);
    ACanvas.Brush.Style = bsSolid;
    ACanvas.Brush.Color = clBtnFace;
    ACanvas.FrameRect(TRect(inner.Left + 1, inner.Top + 1, inner.Right - 1, inner.Bottom - 1));
}

// A shadow line and a highlight line in adjacent columns, 2 and 3 pixels in, form an etched groove
// inside the 6-pixel column separator.
void TvelThemeDefault::PaintColumnSeparator(TvelCanvas &ACanvas, const TRect &ARect)
{
    DrawLine(ACanvas, clBtnShadow, ARect.Left + 2, ARect.Top, ARect.Left + 2, ARect.Bottom);
    DrawLine(ACanvas, clBtnHighlight, ARect.Left + 3, ARect.Top, ARect.Left + 3, ARect.Bottom);
}

void TvelThemeDefault::PaintMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    const TRect r = APaintData.ItemRect;
    FillSolid(ACanvas, APaintData.Selected ? clHighlight : clBtnFace, r);
    TRect x(r.Left + 4, r.Top + 1, r.Right - 4, r.Bottom - 1);
    // The image sits 2 pixels in and 3 down, and the text area moves right by the image width + 4.
    // With 16-pixel images the text starts at r.Left + 24.
    if (APaintData.Images && APaintData.ShowMenuImages) {
        DrawListImage(ACanvas, APaintData.Images, APaintData.ImageIndex, r.Left + 2, r.Top + 3, APaintData.Enabled);
        x.Left += APaintData.Images->Width() + 4;
    }
    ACanvas.Brush.Style = bsClear;
    const QString number = QString::number(APaintData.MenuNumber) + u'.';
    // A zero shortcut gives an empty text. So does a key that ShortCutToText cannot name, and in
    // both cases no shortcut is drawn.
    const QString shortCut = APaintData.ShortCut != 0 ? ShortCutToText(APaintData.ShortCut) : QString();
    // The texts once in AColor, moved by AOffset; the shortcut box keeps its full width when
    // AFullShortCutBox.
    const auto texts = [&](TColor AColor, int AOffset, bool AFullShortCutBox) {
        ACanvas.Font.Color = AColor;
        // The whole text box is moved down and right by AOffset, which the embossed pass uses.
        TRect box(x.Left + AOffset, x.Top + AOffset, x.Right + AOffset, x.Bottom + AOffset);
        if (APaintData.ShowMenuNumbers) {
            TRect numberBox = box;
            // The number column is as wide as "XX." in the current font. Numbers are right-aligned
            // in it so that one- and two-digit numbers line up, and the caption starts 4 pixels
            // after it.
            numberBox.Right = box.Left + ACanvas.TextWidth(QStringLiteral("XX."));
            ACanvas.DrawText(number, numberBox, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
            box.Left = numberBox.Right + 4;
        }
        // The caption draws into a copy, so box keeps its full extent for the shortcut.
        TRect caption = box;
        ACanvas.DrawText(APaintData.Caption, caption, DT_VCENTER | DT_SINGLELINE);
        if (!shortCut.isEmpty()) {
            // Enabled or selected entries keep the shortcut 8 pixels from the right edge. Embossed
            // entries draw it up to the edge.
            if (!AFullShortCutBox)
                box.Right -= 8;
            ACanvas.DrawText(shortCut, box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    };
    // Disabled, unselected entries are embossed. A highlight pass moved one pixel down and right
    // goes first, then the shadow pass on top, so the highlight shows as a 1-pixel edge.
    if (!APaintData.Enabled && !APaintData.Selected) {
        texts(clBtnHighlight, 1, true);
        texts(clBtnShadow, 0, true);
    } else {
        // A disabled but selected entry uses the shadow colour on the highlight fill, with no
        // embossing.
        texts(!APaintData.Enabled ? clBtnShadow : APaintData.Selected ? clHighlightText : clWindowText, 0, false);
    }
}

void TvelThemeDefault::PaintSubMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    // In menu-bar mode a sub-menu bar entry looks like any other bar entry, with no arrow.
    if (APaintData.PaintRootItems == priAsMenu) {
        PaintAsMenu(ACanvas, APaintData);
        return;
    }
    // PaintMenuItem leaves Font.Color at the last text colour it used, so the arrow below takes
    // the caption's colour.
    PaintMenuItem(ACanvas, APaintData);
    const TRect r = APaintData.ItemRect;
    // The arrow is a right-pointing triangle 6 pixels tall, with its tip 8 pixels from the right
    // edge, centred vertically.
    const int cy = (r.Top + r.Bottom) / 2;
    SolidPolygon(ACanvas, ACanvas.Font.Color,
                 {QPoint(r.Right - 11, cy - 3), QPoint(r.Right - 8, cy), QPoint(r.Right - 11, cy + 3)});
}

void TvelThemeDefault::PaintSeparatorMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    const TRect r = APaintData.ItemRect;
    FillSolid(ACanvas, clBtnFace, r);
    // With the 9-pixel separator height and Top = 0, the shadow line falls on y = 4 and the
    // highlight on y = 5.
    const int y = r.Top + (r.Bottom - r.Top) / 2;
    DrawLine(ACanvas, clBtnShadow, r.Left, y, r.Right, y);
    DrawLine(ACanvas, clBtnHighlight, r.Left, y + 1, r.Right, y + 1);
}

void TvelThemeDefault::PaintRootMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    switch (APaintData.PaintRootItems) {
    case priAsSubItems:
        PaintMenuItem(ACanvas, APaintData);
        break;
    case priAsToolbar: {
        const TRect r = APaintData.ItemRect;
        if (APaintData.ShowMenuCaptions) {
            ACanvas.Brush.Style = bsClear;
            ACanvas.Font.Color = CaptionColor(APaintData);
            // The caption is inset 4 pixels and bottom-aligned. RootImagePosition centres the
            // image in the space above the caption band.
            TRect box(r.Left + 4, r.Top + 4, r.Right - 4, r.Bottom - 4);
            ACanvas.DrawText(APaintData.Caption, box, DT_BOTTOM | DT_CENTER | DT_SINGLELINE);
        }
        if (APaintData.ShowMenuImages && APaintData.Images) {
            const QPoint at = RootImagePosition(ACanvas, APaintData);
            DrawListImage(ACanvas, APaintData.Images, APaintData.ImageIndex, at.x(), at.y(), APaintData.Enabled);
        }
        // The frame is drawn last, so it lies over the caption and the image.
        HotFrame(ACanvas, APaintData);
        break;
    }
    case priAsMenu:
        PaintAsMenu(ACanvas, APaintData);
        break;
    }
}

void TvelThemeDefault::PaintRootSubMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    // Only toolbar mode differs here. The other modes go through PaintSubMenuItem: a bar entry in
    // menu-bar mode, a popup entry with an arrow in sub-item mode.
    if (APaintData.PaintRootItems != priAsToolbar) {
        PaintSubMenuItem(ACanvas, APaintData);
        return;
    }
    const TRect r = APaintData.ItemRect;
    const int h = CaptionBandHeight(ACanvas, APaintData);
    ACanvas.Brush.Style = bsClear;
    ACanvas.Font.Color = CaptionColor(APaintData);
    TRect caption(r.Left, r.Bottom - h - 3, r.Right, r.Bottom - 3);
    ACanvas.DrawText(APaintData.Caption, caption, DT_CENTER | DT_SINGLELINE);
    if (APaintData.ShowMenuImages && APaintData.Images) {
        // The image moves 8 pixels left to leave room for the drop-down arrow on its right.
        const QPoint at = RootImagePosition(ACanvas, APaintData, 8);
        DrawListImage(ACanvas, APaintData.Images, APaintData.ImageIndex, at.x(), at.y(), APaintData.Enabled);
    }
    HotFrame(ACanvas, APaintData);
    // For ItemRect 0..60 with 16-pixel images, cx = 30 + 8 + 8 = 46. The downward triangle then
    // spans x 40..46 and has its tip at x 43.
    const int cx = (r.Left + r.Right) / 2 + (APaintData.Images ? APaintData.Images->Width() / 2 + 8 : 0);
    // The arrow is centred vertically in the area above the caption band.
    const int cy = (r.Top + r.Bottom - h) / 2;
    SolidPolygon(ACanvas, clWindowText, {QPoint(cx - 6, cy - 2), QPoint(cx, cy - 2), QPoint(cx - 3, cy + 1)});
}

void TvelThemeDefault::PaintRootSeparatorMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    // Bar separators are drawn only in toolbar mode; other modes leave their space untouched.
    if (APaintData.PaintRootItems != priAsToolbar)
        return;
    const TRect r = APaintData.ItemRect;
    // An etched vertical pair at the centre runs from 1 pixel below the top to 2 pixels above the
    // bottom.
    const int x = (r.Left + r.Right) / 2;
    DrawLine(ACanvas, clBtnShadow, x, r.Top + 1, x, r.Bottom - 2);
    DrawLine(ACanvas, clBtnHighlight, x + 1, r.Top + 1, x + 1, r.Bottom - 2);
}

int TvelThemeDefault::MenuItemHeight(TvelCanvas &, TvelComponent *AItem)
{
    // Separators are 9 pixels tall, menu and sub-menu entries take image height + 6, or 22 without
    // viewer images, and other components 0.
    return ImageListItemHeight(AItem, 9);
}
