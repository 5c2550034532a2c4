#pragma once

#include "velColors.h"
#include "velRect.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

#include <memory>

class QPainter;
class QPaintDevice;

// The drawing calls the painters of this library use, on QPainter, with the edge rules they
// were designed for: a rectangle's right and bottom edges lie outside it, a line leaves out
// its end point, a pen of width 1 covers exactly the pixels it passes, nothing is antialiased.

enum TBrushStyle { bsSolid, bsClear };
enum TPenStyle { psSolid, psDot, psClear };

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

enum TGradientDirection { gdHorizontal, gdVertical };
enum TScrollDirection { sdLeft, sdRight, sdUp, sdDown };

// Flags of DrawText; the values are those the painters' descriptions give.
constexpr unsigned DT_TOP = 0x0;
constexpr unsigned DT_LEFT = 0x0;
constexpr unsigned DT_CENTER = 0x1;
constexpr unsigned DT_RIGHT = 0x2;
constexpr unsigned DT_VCENTER = 0x4;
constexpr unsigned DT_BOTTOM = 0x8;
constexpr unsigned DT_WORDBREAK = 0x10;
constexpr unsigned DT_SINGLELINE = 0x20;
constexpr unsigned DT_NOCLIP = 0x100;
constexpr unsigned DT_CALCRECT = 0x400;
constexpr unsigned DT_NOPREFIX = 0x800;
constexpr unsigned DT_END_ELLIPSIS = 0x8000;
constexpr unsigned DT_WORD_ELLIPSIS = 0x40000;

// How wide and high a text is in a font on a device. Layout that depends on text goes through
// this, so a test can put a measure of fixed sizes in place of the installed fonts.
class TvelTextMeasure
{
public:
    virtual ~TvelTextMeasure() = default;
    virtual int TextWidth(const QFont &AFont, const QPaintDevice *ADevice, const QString &AText) const;
    // The line height: ascent plus descent.
    virtual int TextHeight(const QFont &AFont, const QPaintDevice *ADevice) const;
    virtual int Ascent(const QFont &AFont, const QPaintDevice *ADevice) const;
};

// The measure every canvas starts with; none restores the font metrics.
const TvelTextMeasure &DefaultTextMeasure();
void SetDefaultTextMeasure(std::shared_ptr<const TvelTextMeasure> AMeasure);

// A font as the painters set it: face, size in points, style and colour.
struct TvelFont
{
    QString Name;
    int Size = 8;
    TFontStyles Style = 0;
    TColor Color = clBlack;

    QFont ToQFont() const;
};

// A painter that keeps a current brush, pen and font, which the fill, frame, line and text
// calls use until they are changed. It does not own the painter. Reading pixels (CopyRect, Pixel) needs a painter on a QImage.
class TvelCanvas
{
public:
    explicit TvelCanvas(QPainter &APainter);

    struct
    {
        TColor Color = clWhite;
        TBrushStyle Style = bsSolid;
    } Brush;
    struct
    {
        TColor Color = clBlack;
        int Width = 1;
        TPenStyle Style = psSolid;
    } Pen;
    TvelFont Font;

    QPainter &Painter() const { return FPainter; }
    // The horizontal pixels per inch of the device, from which design sizes scale.
    int Ppi() const;

    // Fills ARect with the brush; a clear brush fills nothing.
    void FillRect(const TRect &ARect);
    // A one-pixel frame just inside ARect, in the brush colour.
    void FrameRect(const TRect &ARect);
    // Fills ARect with the brush and outlines it with the pen. A pen of width w centres its
    // stroke on the outermost pixel rows and columns (Left, Top, Right - 1, Bottom - 1): it
    // covers w pixels from c - w div 2, so width 2 at Left 1 covers columns 0 and 1.
    void Rectangle(const TRect &ARect);
    // ARect with corners cut by ellipses of AEllipseWidth x AEllipseHeight: a pixel belongs to
    // the shape when its centre lies inside the corner ellipse. Filled with the brush, its
    // border pixels (those with a neighbour outside) drawn with the pen.
    void RoundRect(const TRect &ARect, int AEllipseWidth, int AEllipseHeight);
    // Filled with the brush, outlined with the pen through every vertex.
    void Polygon(const QList<QPoint> &APoints);
    void MoveTo(int X, int Y);
    // From the current position up to, not including, (X, Y), which becomes the position.
    // A dotted pen draws every other pixel, starting with the first.
    void LineTo(int X, int Y);
    QPoint PenPos() const { return FPenPos; }

    void SetPixel(int X, int Y, TColor AColor);
    TColor Pixel(int X, int Y) const;

    int TextWidth(const QString &AText) const;
    int TextHeight(const QString &AText) const;
    // One line with its top-left corner at (X, Y), over the brush unless the brush is clear.
    void TextOut(int X, int Y, const QString &AText);
    // Draws AText in ARect with the DT_ flags and returns the text's height. With DT_CALCRECT
    // nothing is drawn and ARect's right and bottom are moved to bound the text. Without
    // DT_NOPREFIX an "&" underlines the next character and "&&" gives one "&". Without
    // DT_SINGLELINE the text breaks at line ends and, with DT_WORDBREAK, between words; a word
    // wider than the box is cut with "..." under DT_WORD_ELLIPSIS or DT_END_ELLIPSIS. A single
    // line is cut with "..." under DT_END_ELLIPSIS. DT_VCENTER and DT_BOTTOM place a single
    // line; more lines start at the top. The text is clipped to ARect unless DT_NOCLIP.
    int DrawText(const QString &AText, TRect &ARect, unsigned AFlags);

    // Where DrawText puts each line: its text after prefix processing, wrapping and cutting,
    // and the top-left corner and width of its box.
    struct TTextLine
    {
        QString Text;
        QPoint Origin;
        int Width = 0;
    };
    struct TTextLayout
    {
        QList<TTextLine> Lines;
        int LineHeight = 0;
        // Index of the underlined character in a single line, or -1.
        qsizetype Underline = -1;
        int Height() const { return LineHeight * static_cast<int>(Lines.size()); }
    };
    TTextLayout LayoutText(const QString &AText, const TRect &ARect, unsigned AFlags) const;

    // Draws AImage at (X, Y), blended over the canvas by its alpha.
    void Draw(int X, int Y, const QImage &AImage);
    // Stretches AImage into ARect, smoothly, blended by its alpha.
    void StretchDraw(const TRect &ARect, const QImage &AImage);
    // The pixels of ARect as an RGB32 image; parts outside the device read as black.
    QImage CopyRect(const TRect &ARect) const;
    // Puts AImage's pixels at (X, Y), replacing what was there.
    void CopyImage(int X, int Y, const QImage &AImage);

private:
    void ApplyFont() const;
    void FillPixels(int X, int Y, int W, int H, TColor AColor);
    const QImage *DeviceImage() const;

    QPainter &FPainter;
    QPoint FPenPos;
};

// Fills ARect with a linear gradient from AFromColor to AToColor: row by row from top to bottom
// (gdVertical) or column by column from left to right (gdHorizontal). The first row or column
// has AFromColor, the last AToColor, those between GradientColorAt of their position.
void GradientFillCanvas(TvelCanvas &ACanvas, TColor AFromColor, TColor AToColor, const TRect &ARect,
                        TGradientDirection ADirection);

// A solid triangle in the pen and brush colours pointing in ADirection. ALocation is the
// top-left corner of its box, which is ASize + 1 pixels deep along the direction and
// 2 * ASize + 1 across it; the tip sits in the middle of the far side (a right arrow at (x, y)
// has its corners at (x, y), (x, y + 2 * ASize) and the tip (x + ASize, y + ASize)).
void DrawArrow(TvelCanvas &ACanvas, TScrollDirection ADirection, const QPoint &ALocation, int ASize);

// Images of one size for menus, toolbars and tiles. A QObject so that holders can keep a
// guarded reference.
class TvelImageList : public QObject
{
public:
    TvelImageList(int AWidth, int AHeight, QObject *AParent = nullptr);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Count() const { return static_cast<int>(FImages.size()); }
    // Appends AImage, scaled to the list's size when it differs; returns its index.
    int Add(const QImage &AImage);
    // The image at AIndex, or a null image.
    QImage Image(int AIndex) const;
    // Draws image AIndex at (X, Y), blended by its alpha; an index not in the list draws nothing.
    void Draw(TvelCanvas &ACanvas, int X, int Y, int AIndex) const;

private:
    int FWidth;
    int FHeight;
    QList<QImage> FImages;
};
