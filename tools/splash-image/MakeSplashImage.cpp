// Draws the client's splash picture and saves it as a PNG with an alpha channel:
//
//   MakeSplashImage <output.png>
//
// A card with rounded corners and a soft shadow over a transparent background: a morning sky
// over pasture with a red barn and a silo, the product's mark and name, and a dark-red band at
// the bottom where the program writes its product, version and notice texts at y 276.

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

// The picture's size in pixels; main makes the image this size, and every drawing step uses fixed
// coordinates inside it.
constexpr int Width = 537;
constexpr int Height = 334;
// The card is inset 8 px at the left and right, 5 px at the top and 11 px at the bottom, so it
// spans x 8 to 529 and y 5 to 323. That leaves room for the shadow, which reaches further down
// than up.
const QRectF Card(8, 5, Width - 16, Height - 16);
constexpr qreal Radius = 18;
// Top of the band. The hills are filled down to 10 px below it, so the band, drawn later, covers
// their lower edge.
constexpr qreal BandTop = 262;

const QColor DarkRed(139, 0, 0);

void DrawShadow(QPainter &P)
{
    // Stacked, widening outlines of falling opacity give a soft edge without a blur filter.
    P.setPen(Qt::NoPen);
    // Every layer has the same low alpha, but smaller layers lie inside larger ones. Pixels near
    // the card are covered by more layers and come out darker. The widest layer (I = 8) reaches
    // 6.4 px left and right, 4 px up and 10.8 px down, to y 333.8, just inside the 334-pixel
    // height.
    for (int I = 8; I >= 1; --I) {
        P.setBrush(QColor(0, 0, 0, 10));
        P.drawRoundedRect(Card.adjusted(-I * 0.8, -I * 0.5, I * 0.8, I * 1.1 + 2), Radius + I, Radius + I);
    }
}

void DrawSky(QPainter &P)
{
    // A vertical gradient from the card's top to y 200; below y 200 the last, warm colour
    // continues, because a gradient pads past its end.
    QLinearGradient Sky(0, Card.top(), 0, 200);
    Sky.setColorAt(0, QColor(74, 128, 186));
    Sky.setColorAt(0.55, QColor(150, 190, 222));
    Sky.setColorAt(1, QColor(248, 222, 170));
    P.fillRect(Card, Sky);

    // The glow fades to full transparency at its 90 px radius, so the filled circle shows no edge.
    QRadialGradient Sun(QPointF(410, 150), 90);
    Sun.setColorAt(0, QColor(255, 244, 200, 255));
    Sun.setColorAt(0.25, QColor(255, 236, 170, 230));
    Sun.setColorAt(1, QColor(255, 230, 160, 0));
    P.setPen(Qt::NoPen);
    P.setBrush(Sun);
    P.drawEllipse(QPointF(410, 150), 90, 90);
}

// ACurve is read three points at a time, as the two control points and the end point of one cubic
// segment; a trailing group of fewer than three is ignored. The outline then drops to BandTop + 10
// (y 272) and runs back to Left, so each hill is closed and filled to below the band's top.
QPainterPath Hill(qreal Left, qreal Y0, const QList<QPointF> &ACurve, qreal Right)
{
    QPainterPath Path(QPointF(Left, Y0));
    for (qsizetype I = 0; I + 2 < ACurve.size(); I += 3)
        Path.cubicTo(ACurve[I], ACurve[I + 1], ACurve[I + 2]);
    Path.lineTo(Right, BandTop + 10);
    Path.lineTo(Left, BandTop + 10);
    Path.closeSubpath();
    return Path;
}

// Leaves the pen set to the white trim and the brush to the door colour; main resets the pen
// before the next hill.
void DrawBarn(QPainter &P)
{
    // Silo: a grey cylinder with a domed top.
    QLinearGradient Silo(446, 0, 470, 0);
    Silo.setColorAt(0, QColor(150, 156, 160));
    Silo.setColorAt(0.4, QColor(215, 220, 222));
    Silo.setColorAt(1, QColor(120, 126, 130));
    P.setPen(Qt::NoPen);
    P.setBrush(Silo);
    P.drawRect(QRectF(446, 150, 24, 72));
    // Angles are in sixteenths of a degree: 0 to 180 * 16 is the upper half of the 24 x 22
    // ellipse, a dome that overlaps the cylinder's top at y 150.
    P.drawChord(QRectF(446, 140, 24, 22), 0, 180 * 16);

    // Barn with a gambrel roof, white trim and a cross-braced door.
    QPainterPath Barn;
    Barn.moveTo(372, 222);
    Barn.lineTo(372, 180);
    Barn.lineTo(382, 160);
    Barn.lineTo(405, 146);
    Barn.lineTo(428, 160);
    Barn.lineTo(438, 180);
    Barn.lineTo(438, 222);
    Barn.closeSubpath();
    QLinearGradient Wall(372, 0, 438, 0);
    Wall.setColorAt(0, QColor(170, 20, 20));
    Wall.setColorAt(1, DarkRed);
    P.setBrush(Wall);
    // One white pen outlines the barn, the door, its cross braces and the small opening above the
    // door.
    P.setPen(QPen(QColor(250, 245, 235), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    P.drawPath(Barn);
    P.setBrush(QColor(110, 0, 0));
    const QRectF Door(393, 194, 24, 28);
    P.drawRect(Door);
    P.drawLine(Door.topLeft(), Door.bottomRight());
    P.drawLine(Door.topRight(), Door.bottomLeft());
    P.drawRect(QRectF(398, 168, 14, 12));
}

void DrawFence(QPainter &P)
{
    P.setPen(QPen(QColor(245, 240, 228), 2.2, Qt::SolidLine, Qt::RoundCap));
    // Posts every 26 px from x 24 to 310, twelve in all. Each is shifted down by 0.03 per pixel of
    // x so it follows the rails, which fall 9 px over their 310 px length.
    for (int X = 24; X < 330; X += 26)
        P.drawLine(QPointF(X, 228 + X * 0.03), QPointF(X, 250 + X * 0.03));
    P.drawLine(QPointF(20, 234), QPointF(330, 243));
    P.drawLine(QPointF(20, 243), QPointF(330, 252));
}

// A milk drop with a tally of five inside: the product's mark.
void DrawMark(QPainter &P, const QPointF &ATop)
{
    // Four cubic segments trace the drop from its tip at ATop: 52 px wide and 76 px tall. Called
    // with (50, 22), it spans x 24 to 76 and y 22 to 98.
    QPainterPath Drop(ATop);
    Drop.cubicTo(ATop + QPointF(6, 18), ATop + QPointF(26, 34), ATop + QPointF(26, 52));
    Drop.cubicTo(ATop + QPointF(26, 68), ATop + QPointF(14, 76), ATop + QPointF(0, 76));
    Drop.cubicTo(ATop + QPointF(-14, 76), ATop + QPointF(-26, 68), ATop + QPointF(-26, 52));
    Drop.cubicTo(ATop + QPointF(-26, 34), ATop + QPointF(-6, 18), ATop);
    QLinearGradient Milk(ATop, ATop + QPointF(0, 76));
    Milk.setColorAt(0, QColor(255, 255, 255));
    Milk.setColorAt(1, QColor(232, 236, 240));
    P.setBrush(Milk);
    P.setPen(QPen(DarkRed, 3));
    P.drawPath(Drop);
    P.setPen(QPen(DarkRed, 3, Qt::SolidLine, Qt::RoundCap));
    // Four upright strokes at x offsets -12, -5, 2 and 9, then a diagonal across them, make the
    // tally of five.
    for (int I = 0; I < 4; ++I)
        P.drawLine(ATop + QPointF(-12 + I * 7, 42), ATop + QPointF(-12 + I * 7, 66));
    P.drawLine(ATop + QPointF(-17, 62), ATop + QPointF(15, 46));
}

void DrawTitle(QPainter &P)
{
    QFont Title(QStringLiteral("DejaVu Sans"));
    Title.setPixelSize(40);
    Title.setBold(true);
    QFont Tagline(QStringLiteral("DejaVu Sans"));
    Tagline.setPixelSize(15);

    // drawText with a point puts the text's baseline there; the tagline's baseline is 26 px lower.
    const QPointF Origin(88, 62);
    P.setFont(Title);
    // A faint copy, offset by (1.5, 2) and drawn first, shows as a drop shadow under the white
    // title.
    P.setPen(QColor(0, 0, 0, 70));
    P.drawText(Origin + QPointF(1.5, 2), QStringLiteral("Tallyhaul"));
    P.setPen(Qt::white);
    P.drawText(Origin, QStringLiteral("Tallyhaul"));
    P.setFont(Tagline);
    P.setPen(QColor(255, 255, 255, 235));
    P.drawText(Origin + QPointF(2, 26), QStringLiteral("Dairy farm management"));
}

void DrawBand(QPainter &P)
{
    QLinearGradient Band(0, BandTop, 0, Card.bottom());
    Band.setColorAt(0, DarkRed);
    Band.setColorAt(1, QColor(92, 0, 0));
    P.fillRect(QRectF(Card.left(), BandTop, Card.width(), Card.bottom() - BandTop), Band);
    // A 2 px light strip along the band's top edge separates it from the pasture.
    P.fillRect(QRectF(Card.left(), BandTop, Card.width(), 2), QColor(214, 170, 120));
}

} // namespace

int main(int argc, char **argv)
{
    // Text needs a font database, which needs a GUI application; a build has no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // It is created before the argument check, so even a wrong call starts Qt before printing the
    // usage and returning 2.
    QGuiApplication App(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }

    // QPainter draws fastest into premultiplied alpha; the image is converted back before saving.
    QImage Image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    {
        QPainter P(&Image);
        P.setRenderHint(QPainter::Antialiasing);
        // The shadow is drawn before the clip is set, because it lies outside the card.
        DrawShadow(P);

        QPainterPath CardPath;
        CardPath.addRoundedRect(Card, Radius, Radius);
        // From here on everything is clipped to the rounded card, so the scene's square edges
        // never show past the corners.
        P.setClipPath(CardPath);
        DrawSky(P);
        P.setPen(Qt::NoPen);
        P.setBrush(QColor(146, 184, 112));
        P.drawPath(Hill(Card.left(), 196,
                        {{120, 170}, {220, 200}, {320, 186}, {420, 172}, {480, 180}, {Card.right(), 170}},
                        Card.right()));
        P.setBrush(QColor(108, 156, 78));
        P.drawPath(Hill(Card.left(), 214,
                        {{90, 200}, {200, 226}, {300, 218}, {380, 212}, {460, 216}, {Card.right(), 206}},
                        Card.right()));
        DrawBarn(P);
        // Without this, the white pen left set by DrawBarn would outline the front hill.
        P.setPen(Qt::NoPen);
        P.setBrush(QColor(76, 124, 54));
        P.drawPath(Hill(Card.left(), 232,
                        {{140, 218}, {260, 246}, {360, 238}, {440, 232}, {500, 236}, {Card.right(), 230}},
                        Card.right()));
        DrawFence(P);
        DrawMark(P, QPointF(50, 22));
        DrawTitle(P);
        DrawBand(P);
        // Clipping is lifted so the whole border stroke is drawn. The half-pixel inset puts the 1
        // px line on pixel centres, just inside the card's edge.
        P.setClipping(false);
        P.setPen(QPen(QColor(90, 0, 0, 160), 1));
        P.setBrush(Qt::NoBrush);
        P.drawRoundedRect(Card.adjusted(0.5, 0.5, -0.5, -0.5), Radius, Radius);
    }
    // The painted image is converted to straight (non-premultiplied) ARGB32 and written as PNG to
    // the path read in the local 8-bit encoding; a failed write returns 1.
    if (!Image.convertToFormat(QImage::Format_ARGB32).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "%s: error: cannot write the picture\n", argv[1]);
        return 1;
    }
    return 0;
}
