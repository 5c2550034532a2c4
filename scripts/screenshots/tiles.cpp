// Screenshots of the tile launcher and of a sliding popup, painted by the recording theme of
// the tests. Run by tiles.sh under Xvfb; writes look1-tiles.png and look1-popup-slide.png.

#include "RecordingTheme.h"
#include "velMenuAnimation.h"
#include "velTileControl.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

QImage Icon()
{
    // Draws a 64 by 64 transparent picture: a white antialiased circle inset 8 pixels on each side
    // (48 across), and a bar 8 wide and 32 tall from x 28 to 36, centred on the circle's middle at
    // x 32. Every tile gets the same picture.
    QImage icon(64, 64, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(8, 8, 48, 48));
    painter.setBrush(QColor(0x8B, 0, 0));
    painter.drawRect(QRect(28, 16, 8, 32));
    return icon;
}

void Key(QWidget *AWidget, int AKey)
{
    // Only a press is sent, with no release. sendEvent delivers it at once, so focus has moved by
    // the time Key returns.
    QKeyEvent press(QEvent::KeyPress, AKey, Qt::NoModifier);
    QApplication::sendEvent(AWidget, &press);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Output names are joined to this folder with "/".
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");

    // The theme must be registered before SetTheme can select it by its class name.
    RegisterTheme(ThemeClass<TRecordingTheme>());
    TvelLookAndFeelController controller;
    controller.SetTheme(TRecordingTheme::ClassName());

    QWidget window;
    window.setWindowTitle(QStringLiteral("Tiles"));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *control = new TvelTileControl(&window);
    layout->addWidget(control);
    control->SetLookAndFeelController(&controller);
    control->SetTileMarginX(5);
    control->SetTileMarginY(5);
    control->SetTabStop(true);
    control->TileSettings()->SetShowCaption(true);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(15);
    control->setFont(font);

    const QStringList captions = {QStringLiteral("Upload robot file"), QStringLiteral("Rack numbers"),
                                  QStringLiteral("Milk recordings"),   QStringLiteral("Herd"),
                                  QStringLiteral("Grassland"),         QStringLiteral("Cash book"),
                                  QStringLiteral("Reports"),           QStringLiteral("Settings")};
    control->BeginUpdate();
    // Tile i gets menu number i + 1. Tile 3 ("Herd") is disabled and tile 4 ("Grassland") is
    // marked as having a sub-menu.
    for (int i = 0; i < captions.size(); ++i) {
        auto *tile = new TvelTile(control, control);
        tile->SetCaption(captions.at(i));
        tile->SetMenuNumber(i + 1);
        tile->SetPicture(Icon());
        tile->SetEnabled(i != 3);
        tile->SetHasSubMenu(i == 4);
        control->AddTile(tile);
    }
    control->EndUpdate();
    window.resize(1280, 720);
    window.show();
    window.activateWindow();
    // The control needs keyboard focus, and the events run, before the Right keys below can move
    // its focus.
    control->setFocus();
    QApplication::processEvents();

    // Keyboard focus on the third tile, the pointer resting on the sixth.
    Key(control, Qt::Key_Right);
    Key(control, Qt::Key_Right);
    // Index 5 is the sixth tile, "Cash book". The enter event gives the same point (5, 5) as
    // local, window and screen position.
    TvelTile *hovered = control->GetTile(5);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(hovered, &enter);
    // The fade timer is stopped and the fade is stepped by hand 25 times, so the hover shading is
    // the same on every run, whatever the timing.
    hovered->FadeTimer()->stop();
    for (int i = 0; i < 25; ++i)
        hovered->FadeInStep();
    QApplication::processEvents();
    if (!window.grab().save(out + QStringLiteral("/look1-tiles.png")))
        return 1;

    // A popup halfway through sliding in from the top left, on the screen.
    QWidget popup(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    popup.setStyleSheet(QStringLiteral("background: #f0f0f0; border: 1px solid #808080"));
    auto *popupLayout = new QVBoxLayout(&popup);
    for (const QString &caption : captions.mid(0, 5))
        popupLayout->addWidget(new QLabel(caption, &popup));
    popup.setGeometry(400, 200, 220, 180);
    TvelMenuAnimation &animation = TvelMenuAnimation::Instance();
    qint64 now = 0;
    // With its own timer off, a clock read from now and the cursor fixed at (0, 0), the animation
    // moves only when RunPass is called. Setting now to 75 after a start with 150 gives the
    // halfway point.
    animation.SetTimerDriven(false);
    animation.SetClock([&now] { return now; });
    animation.SetCursorPos([] { return QPoint(0, 0); });
    StartMenuAnimation(&popup, 150, false, adRight | adDown);
    now = 75;
    animation.RunPass();
    QApplication::processEvents();
    // What the screen shows: the popup's picture (its snapshot cover included) inside its mask,
    // over a plain desktop around it.
    QImage screen(420, 380, QImage::Format_RGB32);
    screen.fill(QColor(0xD0, 0xD0, 0xD0));
    {
        QPainter painter(&screen);
        // With the popup at 400,200 as set, at is (100,100). The 220 by 180 popup then has a
        // 100-pixel margin on every side of the 420 by 380 image (100 + 220 + 100 = 420, 100 + 180
        // + 100 = 380).
        const QPoint at = popup.pos() - QPoint(300, 100);
        // Only the part of the grab inside the popup's current mask is drawn. The grey outline
        // afterwards is unclipped and shows the popup's full rectangle.
        painter.setClipRegion(popup.mask().translated(at));
        painter.drawPixmap(at, popup.grab());
        painter.setClipping(false);
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.drawRect(QRect(at, popup.size()).adjusted(0, 0, -1, -1)); // where it will stand
    }
    if (!screen.save(out + QStringLiteral("/look1-popup-slide.png")))
        return 1;
    // Called with nullptr once both pictures are saved.
    StopMenuAnimation(nullptr);
    std::printf("Screenshots in %s\n", qPrintable(out));
    return 0;
}
