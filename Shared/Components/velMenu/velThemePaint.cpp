/*
 * Drawing helpers shared by the themes. The primitives set the brush and pen themselves before
 * each draw, so callers need not rely on earlier canvas state. Image-list drawing turns an image
 * grey for disabled entries. The tile helpers are meant to run in order: font, then number, then
 * caption and picture, then badge. Metric helpers give item heights, the caption band and image
 * positions, and ShortCutToText turns a shortcut value into text such as "Ctrl+S".
 */
#include "velThemePaint.h"

#include "velMenuEditorEx.h"
#include "velMulDiv.h"

#include <QPainter>

namespace {

constexpr TColor TileTextColor = clWhite;
constexpr TColor BadgeColor = 0x2898F8;

// A disabled element's image: grey from the image's luminance, lifted towards white, with the
// image's own transparency.
QImage Greyed(const QImage &AImage)
{
    // Converting to ARGB32 lets every scanline be read as QRgb values, whatever the source format.
    QImage image = AImage.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // The luminance is mapped into 128..255: black gives 128, white gives 128 + 127 = 255.
            const int grey = 128 + qGray(p) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(p));
        }
    }
    return image;
}

QImage ListImage(const TvelImageList *AImages, int AIndex, bool AEnabled)
{
    // A missing list or an out-of-range index gives a null image.
    if (!AImages || AIndex < 0 || AIndex >= AImages->Count())
        return QImage();
    const QImage image = AImages->Image(AIndex);
    return AEnabled ? image : Greyed(image);
}

} // namespace

QString ShortCutToText(TShortCut AShortCut)
{
    // The low byte is the key code; bits above it carry the modifiers tested below.
    const int key = AShortCut & 0xFF;
    QString name;
    // Digits and capital letters stand for themselves.
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        name = QChar(key);
    else if (key >= 0x70 && key <= 0x87)
        name = QStringLiteral("F%1").arg(key - 0x6F);
    else {
        static const QList<std::pair<int, QString>> names = {
            {0x08, QStringLiteral("BkSp")}, {0x09, QStringLiteral("Tab")},   {0x0D, QStringLiteral("Enter")},
            {0x1B, QStringLiteral("Esc")},  {0x20, QStringLiteral("Space")}, {0x21, QStringLiteral("PgUp")},
            {0x22, QStringLiteral("PgDn")}, {0x23, QStringLiteral("End")},   {0x24, QStringLiteral("Home")},
            {0x25, QStringLiteral("Left")}, {0x26, QStringLiteral("Up")},    {0x27, QStringLiteral("Right")},
            {0x28, QStringLiteral("Down")}, {0x2D, QStringLiteral("Ins")},   {0x2E, QStringLiteral("Del")}};
        for (const auto &[code, text] : names)
            if (code == key)
                name = text;
    }
    // An unnamed key yields an empty string, so modifiers never appear alone.
    if (name.isEmpty())
        return QString();
    // Modifiers come in the order Shift, Ctrl, Alt; 0x4000 with 'S' gives "Ctrl+S".
    QString modifiers;
    if (AShortCut & 0x2000)
        modifiers += QStringLiteral("Shift+");
    if (AShortCut & 0x4000)
        modifiers += QStringLiteral("Ctrl+");
    if (AShortCut & 0x8000)
        modifiers += QStringLiteral("Alt+");
    return modifiers + name;
}

void FillSolid(TvelCanvas &ACanvas, TColor AColor, const TRect &ARect)
{
    ACanvas.Brush.Style = bsSolid;
    ACanvas.Brush.Color = AColor;
    ACanvas.FillRect(ARect);
}

void DrawLine(TvelCanvas &ACanvas, TColor AColor, int X1, int Y1, int X2, int Y2, TPenStyle AStyle)
{
    ACanvas.Pen.Style = AStyle;
    ACanvas.Pen.Color = AColor;
    ACanvas.MoveTo(X1, Y1);
    ACanvas.LineTo(X2, Y2);
    // Restoring a solid pen keeps a dotted AStyle from reaching later lines.
    ACanvas.Pen.Style = psSolid;
}

void SolidPolygon(TvelCanvas &ACanvas, TColor AColor, const QList<QPoint> &APoints)
{
    ACanvas.Brush.Style = bsSolid;
    ACanvas.Brush.Color = AColor;
    ACanvas.Pen.Style = psSolid;
    // Pen and brush share the colour, so the outline does not show as a separate edge.
    ACanvas.Pen.Color = AColor;
    ACanvas.Polygon(APoints);
}

void SolidArrow(TvelCanvas &ACanvas, TColor AColor, TScrollDirection ADirection, const QPoint &ALocation, int ASize)
{
    ACanvas.Brush.Style = bsSolid;
    ACanvas.Brush.Color = AColor;
    ACanvas.Pen.Style = psSolid;
    ACanvas.Pen.Color = AColor;
    DrawArrow(ACanvas, ADirection, ALocation, ASize);
}

void PaintDropDownHighlight(TvelCanvas &ACanvas, const TRect &ARect)
{
    // A shadow line runs down the left edge. The next column gets two vertical gradients, one for
    // the top half and one for the bottom half, meeting at the middle.
    DrawLine(ACanvas, clBtnShadow, ARect.Left, ARect.Top + 1, ARect.Left, ARect.Bottom - 1);
    const int middle = (ARect.Top + ARect.Bottom) / 2;
    GradientFillCanvas(ACanvas, 0xFBFFFF, 0xE3F9FF, TRect(ARect.Left + 1, ARect.Top + 1, ARect.Left + 2, middle),
                       gdVertical);
    GradientFillCanvas(ACanvas, 0xC9F2FF, 0xB5F8FF, TRect(ARect.Left + 1, middle, ARect.Left + 2, ARect.Bottom - 2),
                       gdVertical);
}

int ScaledSize(const TvelCanvas &ACanvas, int ASize)
{
    // A size given at 96 ppi is scaled to the canvas: 16 at 144 ppi gives 24.
    return MulDiv(ASize, ACanvas.Ppi(), 96);
}

void DrawListImage(TvelCanvas &ACanvas, const TvelImageList *AImages, int AIndex, int X, int Y, bool AEnabled)
{
    ACanvas.Draw(X, Y, ListImage(AImages, AIndex, AEnabled));
}

void StretchListImage(TvelCanvas &ACanvas, const TvelImageList *AImages, int AIndex, const TRect &ARect, bool AEnabled)
{
    ACanvas.StretchDraw(ARect, ListImage(AImages, AIndex, AEnabled));
}

void SelectTileFont(TvelCanvas &ACanvas, const TvelItemPaintData &APaintData)
{
    // Only the brush and font face are set; each tile helper sets its own text colour.
    ACanvas.Brush.Style = bsClear;
    ACanvas.Font.Size = APaintData.FontSize;
    ACanvas.Font.Style = APaintData.FontStyle;
    ACanvas.Font.Name = APaintData.FontName;
}

void PaintTileNumber(TvelCanvas &ACanvas, const TvelItemPaintData &APaintData, const TRect &ABox, TColor AColor)
{
    ACanvas.Font.Color = AColor;
    TRect box = ABox;
    ACanvas.DrawText(QString::number(APaintData.MenuNumber) + u'.', box, DT_SINGLELINE | DT_NOPREFIX);
}

void PaintTileCaptionAndPicture(TvelCanvas &ACanvas, const TvelItemPaintData &APaintData, const TRect &ABody,
                                int APictureSize)
{
    const auto [L, T, R, B] = ABody;
    // h is one text line's height, used below to reserve two caption lines.
    const int h = ACanvas.TextHeight(QStringLiteral("Wp"));
    if (APaintData.ShowMenuCaptions) {
        ACanvas.Font.Color = TileTextColor;
        constexpr unsigned flags = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS;
        TRect measured(L + 2, T, R - 2, B - 8);
        // DT_CALCRECT measures the wrapped caption's height hc. The box is then placed so that the
        // text ends 8 pixels above the body's bottom: B = 100 and hc = 30 give a box from 62 to
        // 92.
        const int hc = ACanvas.DrawText(APaintData.Caption, measured, flags | DT_CALCRECT);
        TRect box(L + 2, B - 8 - hc, R - 2, B - 8);
        ACanvas.DrawText(APaintData.Caption, box, flags);
    }
    // Nothing is drawn for the picture when images are hidden or the size is 0 or less, as
    // Fernholt passes.
    if (!APaintData.ShowMenuImages || APictureSize <= 0)
        return;
    TRect p(L, T + 8, R, B);
    // The picture area ends above two caption lines plus 4 pixels, whatever the caption's real
    // height.
    if (APaintData.ShowMenuCaptions)
        p.Bottom = B - 8 - (2 * h + 4);
    const int s = APictureSize;
    // If the area is tall enough, the picture gets an s-by-s square centred in it. Otherwise a
    // non-null picture gets a square as tall as the area, centred horizontally.
    if (p.Height() >= s) {
        p.Top += (p.Height() - s) / 2;
        p.Left += (p.Width() - s) / 2;
        p.Right = p.Left + s;
        p.Bottom = p.Top + s;
    } else if (!APaintData.Picture.isNull()) {
        const int side = p.Height();
        p.Left += (p.Width() - side) / 2;
        p.Right = p.Left + side;
    }
    ACanvas.StretchDraw(p, APaintData.Picture);
}

void PaintTileBadge(TvelCanvas &ACanvas, const TRect &ABody)
{
    // A 35x25 rounded badge sits in the body's top-right corner. Its top-left and bottom-right
    // 15x10 corners are then squared off.
    const TRect d(ABody.Right - 35, ABody.Top, ABody.Right, ABody.Top + 25);
    ACanvas.Brush.Style = bsSolid;
    ACanvas.Pen.Style = psSolid;
    ACanvas.Brush.Color = BadgeColor;
    ACanvas.Pen.Color = BadgeColor;
    ACanvas.RoundRect(d, 30, 30);
    ACanvas.FillRect(TRect(d.Left, d.Top, d.Left + 15, d.Top + 10));
    ACanvas.FillRect(TRect(d.Right - 15, d.Bottom - 10, d.Right, d.Bottom));
}

const TvelImageList *ViewerImages(TvelComponent *AItem)
{
    // Only TvelBaseItemEx items whose view data has a view supply images; any other item gives
    // nullptr.
    const auto *item = dynamic_cast<const TvelBaseItemEx *>(AItem);
    if (!item || !item->ViewData()->View)
        return nullptr;
    return item->ViewData()->View->ViewSettings().Images;
}

int ImageListItemHeight(TvelComponent *AItem, int ASeparatorHeight)
{
    // Separators are tested first. Components that are neither separators nor entries get 0.
    if (dynamic_cast<TvelSeparatorMenuItemEx *>(AItem))
        return ASeparatorHeight;
    if (dynamic_cast<TvelMenuItemEx *>(AItem) || dynamic_cast<TvelSubMenuItemEx *>(AItem)) {
        const TvelImageList *images = ViewerImages(AItem);
        // With 24-pixel images an entry is 30 pixels tall.
        return images ? images->Height() + 6 : 22;
    }
    return 0;
}

void Frame3D(TvelCanvas &ACanvas, const TRect &ARect, TColor ATopLeft, TColor ABottomRight)
{
    // The top and left edges take ATopLeft and the right and bottom edges take ABottomRight. The
    // right and bottom lines run on R - 1 and B - 1.
    const auto [L, T, R, B] = ARect;
    ACanvas.Pen.Style = psSolid;
    ACanvas.Pen.Color = ATopLeft;
    ACanvas.MoveTo(L, B - 1);
    ACanvas.LineTo(L, T);
    ACanvas.LineTo(R - 1, T);
    ACanvas.Pen.Color = ABottomRight;
    ACanvas.LineTo(R - 1, B - 1);
    ACanvas.LineTo(L - 1, B - 1);
}

int CaptionBandHeight(TvelCanvas &ACanvas, const TvelItemPaintData &AData)
{
    // "Wp" covers both ascenders and descenders, and 2 pixels are added; hidden captions give 0.
    return AData.ShowMenuCaptions ? ACanvas.TextHeight(QStringLiteral("Wp")) + 2 : 0;
}

QPoint RootImagePosition(TvelCanvas &ACanvas, const TvelItemPaintData &AData, int ALeftShift)
{
    const TRect r = AData.ItemRect;
    const int h = CaptionBandHeight(ACanvas, AData);
    const int w = AData.Images ? AData.Images->Width() : 0;
    const int ih = AData.Images ? AData.Images->Height() : 0;
    // For a 40x50 rect, h = 16 and 16-pixel images, the image lands at x = 20 - 8 = 12 and y = 17
    // - 8 = 9.
    return QPoint((r.Left + r.Right) / 2 - w / 2 - ALeftShift, (r.Top + r.Bottom - h) / 2 - ih / 2);
}

TRect ImageBoxAtOwnSize(const TRect &AArea, const TvelImageList *AImages, int ACaptionTop)
{
    TRect box = AArea;
    // The image is centred horizontally only when it is smaller than the area both ways. The
    // bottom is then cut to ACaptionTop and the image centred vertically in what remains. Right
    // and bottom are not shrunk to the image size.
    if (AImages->Width() < box.Width() && AImages->Height() < box.Height())
        box.Left += (box.Width() - AImages->Width()) / 2;
    box.Bottom = ACaptionTop;
    if (AImages->Height() < box.Height())
        box.Top += (box.Height() - AImages->Height()) / 2;
    return box;
}

void PaintShadedSubMenuArrow(TvelCanvas &ACanvas, const TRect &AItemRect, bool AEnabled)
{
    static constexpr TColor Enabled[] = {0xC57E6A, 0x926356, 0x73544A, 0x5A4640};
    static constexpr TColor Disabled[] = {0x87807D, 0xA7A7A7, 0x8E8E8E, 0x818181};
    // Enabled and disabled arrows use separate sets of four column colours.
    const TColor *colors = AEnabled ? Enabled : Disabled;
    // Columns Right - 11 to Right - 8 are 7, 5, 3 and 1 pixels tall, forming a right-pointing
    // triangle centred on cy.
    const int cy = (AItemRect.Top + AItemRect.Bottom) / 2;
    // Column i runs 3 - i pixels above and below the centre.
    for (int i = 0; i < 4; ++i)
        for (int y = cy - (3 - i); y <= cy + (3 - i); ++y)
            ACanvas.SetPixel(AItemRect.Right - 11 + i, y, colors[i]);
}
