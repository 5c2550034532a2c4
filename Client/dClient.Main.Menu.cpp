/*
 * Builds the main menu page's tile pictures and carries out a tile click. The constructor draws
 * each picture once, as antialiased white line art on a transparent 64 x 64 image, and adds it to
 * ilMainMenu in a fixed order, so a picture's index is its place in that order. ImageIndexOfFormID
 * maps a form id to one of those indices. A click goes from DoExecuteAction to ExecuteFormID and
 * then to the tab manager, which either switches to a tab already showing that form id or opens
 * the form.
 */
#include "dClient.Main.Menu.h"

#include "Shared.EventGuard.h"
#include "Shared.TDITabControl.h"
#include "uClient.TDIManager.h"
#include "velCanvas.h"
#include "velTileControl.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace {

constexpr int ImageSize = 64;
const QColor Ink = Qt::white;

QImage NewImage()
{
    // A new QImage's pixels are uninitialised, so the transparent fill is what keeps the parts a
    // picture does not draw on see-through.
    QImage image(ImageSize, ImageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// An outline pen: the pictures are line drawings.
QPen Line(qreal AWidth = 3.5)
{
    // Round caps and joins soften line ends and corners. Every picture uses the 3.5 width except
    // the gear, which asks for 3.
    return QPen(Ink, AWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A result file with an arrow up out of it.
void DrawUpload(QPainter &P)
{
    P.setPen(Line());
    P.drawPolyline(QPolygonF({{22, 14}, {12, 14}, {12, 56}, {44, 56}, {44, 40}}));
    P.drawLine(QPointF(18, 28), QPointF(30, 28));
    P.drawLine(QPointF(18, 37), QPointF(34, 37));
    P.drawLine(QPointF(18, 46), QPointF(38, 46));
    // The shaft runs from y 34 up to y 8, and the head's two legs meet at its tip (46, 8).
    P.drawLine(QPointF(46, 34), QPointF(46, 8));
    P.drawPolyline(QPolygonF({{36, 18}, {46, 8}, {56, 18}}));
}

// A cow's head from the front.
void DrawCow(QPainter &P)
{
    P.setPen(Line());
    QPainterPath head;
    head.moveTo(20, 20);
    head.cubicTo(20, 12, 44, 12, 44, 20);
    head.lineTo(42, 42);
    head.cubicTo(42, 56, 22, 56, 22, 42);
    head.closeSubpath();
    P.drawPath(head);
    P.drawPolyline(QPolygonF({{20, 20}, {8, 16}, {14, 26}, {21, 26}}));
    P.drawPolyline(QPolygonF({{44, 20}, {56, 16}, {50, 26}, {43, 26}}));
    P.drawLine(QPointF(22, 15), QPointF(18, 6));
    P.drawLine(QPointF(42, 15), QPointF(46, 6));
    // The brush is set only for the two eyes and cleared again, so the muzzle ellipse drawn after
    // them stays an outline.
    P.setBrush(Ink);
    P.drawEllipse(QPointF(27, 29), 2.2, 2.2);
    P.drawEllipse(QPointF(37, 29), 2.2, 2.2);
    P.setBrush(Qt::NoBrush);
    P.drawEllipse(QRectF(24, 40, 16, 10));
}

// A milk can.
void DrawMilkCan(QPainter &P)
{
    P.setPen(Line());
    P.drawRect(QRectF(25, 8, 14, 6));
    QPainterPath body;
    body.moveTo(27, 14);
    body.lineTo(27, 20);
    body.cubicTo(18, 24, 16, 28, 16, 34);
    body.lineTo(16, 52);
    body.cubicTo(16, 56, 18, 58, 22, 58);
    body.lineTo(42, 58);
    body.cubicTo(46, 58, 48, 56, 48, 52);
    body.lineTo(48, 34);
    body.cubicTo(48, 28, 46, 24, 37, 20);
    body.lineTo(37, 14);
    P.drawPath(body);
    P.drawLine(QPointF(16, 38), QPointF(48, 38));
    // Angles are in sixteenths of a degree. Starting at 90 and spanning 180 counterclockwise gives
    // the left half of the rect, a handle on the left. Starting at -90 gives the right half.
    P.drawArc(QRectF(8, 26, 12, 16), 90 * 16, 180 * 16);
    P.drawArc(QRectF(44, 26, 12, 16), -90 * 16, 180 * 16);
}

// Bars of a chart.
void DrawChart(QPainter &P)
{
    P.setPen(Line());
    P.drawPolyline(QPolygonF({{8, 8}, {8, 56}, {58, 56}}));
    // The bars are filled without a pen, so they keep their exact rectangles instead of growing by
    // half a line width on each side.
    P.setPen(Qt::NoPen);
    P.setBrush(Ink);
    P.drawRect(QRectF(15, 36, 8, 16));
    P.drawRect(QRectF(28, 24, 8, 28));
    P.drawRect(QRectF(41, 14, 8, 38));
}

// A calendar page.
void DrawCalendar(QPainter &P)
{
    P.setPen(Line());
    P.drawRoundedRect(QRectF(9, 13, 46, 43), 4, 4);
    P.drawLine(QPointF(9, 25), QPointF(55, 25));
    P.drawLine(QPointF(20, 7), QPointF(20, 17));
    P.drawLine(QPointF(44, 7), QPointF(44, 17));
    P.setPen(Qt::NoPen);
    P.setBrush(Ink);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            P.drawRect(QRectF(15 + column * 10, 31 + row * 8, 5, 4));
}

// A cog wheel.
void DrawGear(QPainter &P)
{
    P.setPen(Line(3));
    // The origin moves to the centre, and each tooth is drawn straight up and then turned 45
    // degrees. Eight turns make a full circle, but the translation remains, so the reset at the
    // end clears it.
    P.translate(32, 32);
    for (int i = 0; i < 8; ++i) {
        P.drawLine(QPointF(0, -17), QPointF(0, -25));
        P.rotate(45);
    }
    P.drawEllipse(QPointF(0, 0), 17, 17);
    P.drawEllipse(QPointF(0, 0), 7, 7);
    P.resetTransform();
}

// A clipboard with a list.
void DrawClipboard(QPainter &P)
{
    P.setPen(Line());
    P.drawRoundedRect(QRectF(12, 10, 40, 48), 4, 4);
    P.drawRect(QRectF(24, 6, 16, 8));
    for (int i = 0; i < 3; ++i) {
        const qreal y = 26 + i * 10;
        P.drawLine(QPointF(19, y), QPointF(23, y));
        P.drawLine(QPointF(28, y), QPointF(45, y));
    }
}

// A barn with its doors crossed.
void DrawBarn(QPainter &P)
{
    P.setPen(Line());
    P.drawPolyline(QPolygonF({{6, 28}, {32, 8}, {58, 28}}));
    P.drawPolyline(QPolygonF({{12, 24}, {12, 56}, {52, 56}, {52, 24}}));
    P.drawRect(QRectF(24, 36, 16, 20));
    P.drawLine(QPointF(24, 36), QPointF(40, 56));
    P.drawLine(QPointF(40, 36), QPointF(24, 56));
    P.drawRect(QRectF(28, 20, 8, 7));
}

// A drop of milk.
void DrawDrop(QPainter &P)
{
    QPainterPath drop;
    drop.moveTo(32, 6);
    drop.cubicTo(36, 18, 50, 30, 50, 42);
    drop.cubicTo(50, 52, 42, 58, 32, 58);
    drop.cubicTo(22, 58, 14, 52, 14, 42);
    drop.cubicTo(14, 30, 28, 18, 32, 6);
    P.setPen(Qt::NoPen);
    P.setBrush(Ink);
    P.drawPath(drop);
    // The drop is filled with no outline. A dark red arc, starting at 180 degrees and spanning 70,
    // is then drawn on top of it.
    P.setPen(QPen(QColor(139, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
    P.drawArc(QRectF(20, 34, 16, 16), 180 * 16, 70 * 16);
}

// Each picture gets a fresh image and painter, so a transform or brush left by one drawing
// function cannot reach the next.
QImage Draw(void (*ADraw)(QPainter &))
{
    QImage image = NewImage();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    ADraw(painter);
    return image;
}

} // namespace

TdmClientMenu::TdmClientMenu(QObject *AOwner)
    : QObject(AOwner), ilMainMenu(new TvelImageList(ImageSize, ImageSize, this))
{
    setObjectName(QStringLiteral("dmClientMenu"));
    ilMainMenu->setObjectName(QStringLiteral("ilMainMenu"));
    // This order fixes the indices, 0 for the upload picture through 8 for the drop.
    // ImageIndexOfFormID depends on it, and it returns neither 4 (calendar) nor 5 (gear).
    const std::array<void (*)(QPainter &), 9> pictures = {
        DrawUpload, DrawCow, DrawMilkCan, DrawChart, DrawCalendar, DrawGear, DrawClipboard, DrawBarn, DrawDrop};
    for (const auto draw : pictures)
        ilMainMenu->Add(Draw(draw));
}

TdmClientMenu::~TdmClientMenu() = default;

int TdmClientMenu::ImageIndexOfFormID(int AFormID)
{
    // Form id 12 gets the upload picture, 13 the cow, 14 the clipboard, 15 the barn, 16 the milk
    // can, 17 the drop and 19 the chart. Id 18 and any other id get -1.
    switch (AFormID) {
    case 12:
        return 0;
    case 13:
        return 1;
    case 14:
        return 6;
    case 15:
        return 7;
    case 16:
        return 2;
    case 17:
        return 8;
    case 19:
        return 3;
    default:
        return -1;
    }
}

void TdmClientMenu::DoExecuteAction(TvelTile *Sender)
{
    // A click without a sender does nothing.
    if (Sender)
        ExecuteFormID(Sender->FormID());
}

void TdmClientMenu::ExecuteFormID(int AFormID)
{
    // The lambda holds the form id by value, so it does not depend on the tile once it runs.
    RunGuarded([AFormID] {
        const auto tdi = TDIManager();
        // Ids of 0 or less go straight back to the first tab without searching the open tabs.
        if (AFormID <= 0) {
            tdi->GetTabControl()->SetTabIndex(0);
            return;
        }
        // Looked up by form id: a tab's caption need not be the tile's, nor unique.
        const int index = tdi->IndexOfSourceId(AFormID);
        // A negative index means no tab has this form id yet.
        if (index >= 0)
            tdi->GetTabControl()->SetTabIndex(index);
        else
            tdi->OpenFormByID(AFormID, false);
    });
}
