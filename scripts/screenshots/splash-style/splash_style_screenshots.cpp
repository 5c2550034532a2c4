// Shows the splash screen and a few controls drawn by the QORStyle painter and saves PNGs in the
// folder given: the splash as the window holds it (with its alpha), the same over a striped
// backdrop (what a compositing desktop shows), the screen around it as the X server shows it,
// the controls next to the same controls in plain Fusion, and the button frames by state.
//
//   splash_style_screenshots <Splash-QOR3.png> <output folder>

#include "Splash.Form.h"
#include "uClient.Style.ZUQ.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextEdit>
#include <QWindow>

#include <cstdio>
#include <memory>

namespace {

// Taken from the second argument in main before any shot is saved.
QString OutputFolder;

// AName carries its own extension. A failed write is only reported on stderr: the run goes on and
// still exits with 0.
void Save(const QImage &AImage, const char *AName)
{
    const QString Path = QDir(OutputFolder).filePath(QString::fromLatin1(AName));
    if (!AImage.save(Path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(Path));
}

void SplashShots(const QString &APicture)
{
    TfrmSplash::ShowSplash(APicture);
    TfrmSplash *Splash = TfrmSplash::Current();
    // Without a visible splash none of the three splash pictures is taken, but the style shots
    // still run.
    if (!Splash || !Splash->isVisible()) {
        std::fprintf(stderr, "no splash shown for %s\n", qPrintable(APicture));
        return;
    }
    // The widget grab keeps the splash's alpha channel.
    const QImage Grab = Splash->grab().toImage();
    Save(Grab, "splash.png");

    // A 40 pixel border on each side. Each stripe falls by the backdrop's height over the same
    // width, a 45 degree diagonal. The stripes start at minus the height so they also cover the
    // lower left corner; a 400 by 300 grab gives a 480 by 380 backdrop with X starting at -380.
    QImage Backdrop(Grab.width() + 80, Grab.height() + 80, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter P(&Backdrop);
        P.fillRect(Backdrop.rect(), QColor(40, 60, 90));
        P.setPen(QPen(QColor(230, 230, 230), 6));
        for (int X = -Backdrop.height(); X < Backdrop.width(); X += 24)
            P.drawLine(X, 0, X + Backdrop.height(), Backdrop.height());
        P.drawImage(40, 40, Grab);
    }
    Save(Backdrop, "splash-over-backdrop.png");

    // Grabs a 20 pixel margin of the screen around the frame, so whatever is drawn beneath the
    // splash shows too.
    const QRect Around = Splash->frameGeometry().adjusted(-20, -20, 20, 20);
    Save(QGuiApplication::primaryScreen()
             ->grabWindow(0, Around.x(), Around.y(), Around.width(), Around.height())
             .toImage(),
         "splash-on-x-server.png");
    TfrmSplash::CloseSplash();
}

QPushButton *DarkRedButton(const QString &ACaption, QStyle *AStyle)
{
    // The button has no parent until the grid adds it to the panel, which then owns it. The fixed
    // 75 by 25 matches the rectangle used for the state shots.
    auto *Button = new QPushButton(ACaption);
    Button->setStyle(AStyle);
    QPalette Palette = Button->palette();
    Palette.setColor(QPalette::Button, QColor(139, 0, 0));
    Palette.setColor(QPalette::ButtonText, Qt::white);
    Button->setPalette(Palette);
    QFont Font = Button->font();
    Font.setPixelSize(15);
    Button->setFont(Font);
    Button->setFixedSize(75, 25);
    return Button;
}

// The styles outlive the controls drawn with them.
void StyleShots(QStyle *QOR, QStyle *Fusion)
{

    QWidget Panel;
    Panel.setAutoFillBackground(true);
    QPalette Palette = Panel.palette();
    Palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    Palette.setColor(QPalette::WindowText, Qt::white);
    Panel.setPalette(Palette);
    auto *Grid = new QGridLayout(&Panel);
    Grid->setContentsMargins(12, 12, 12, 12);
    Grid->setHorizontalSpacing(10);
    int Row = 0;
    // Row 0 is drawn with QORStyle and row 1 with Fusion; each widget gets its style separately.
    for (QStyle *Style : {QOR, Fusion}) {
        Grid->addWidget(new QLabel(Style == QOR ? QStringLiteral("QORStyle") : QStringLiteral("Fusion")), Row, 0);
        QPushButton *Ok = DarkRedButton(QStringLiteral("OK"), Style);
        Ok->setDefault(true);
        Grid->addWidget(Ok, Row, 1);
        Grid->addWidget(DarkRedButton(QStringLiteral("Cancel"), Style), Row, 2);
        QPushButton *Disabled = DarkRedButton(QStringLiteral("Off"), Style);
        Disabled->setEnabled(false);
        Grid->addWidget(Disabled, Row, 3);
        auto *Edit = new QLineEdit(QStringLiteral("alice"));
        Edit->setStyle(Style);
        Grid->addWidget(Edit, Row, 4);
        auto *Memo = new QTextEdit(QStringLiteral("Result of the upload"));
        Memo->setStyle(Style);
        Memo->setFixedHeight(48);
        Grid->addWidget(Memo, Row, 5);
        ++Row;
    }
    Panel.resize(640, 150);
    Panel.show();
    QCoreApplication::processEvents();
    const QImage Controls = Panel.grab().toImage();
    Save(Controls, "style-controls.png");
    // The first button found is the QORStyle row's OK, the first button put on the panel.
    const QRect OkRect = Panel.findChildren<QPushButton *>().first()->geometry();
    // Crops a 4 pixel margin around it and enlarges it six times; a 75 by 25 button gives 83 by
    // 33, then 498 by 198.
    Save(Controls.copy(OkRect.adjusted(-4, -4, 4, 4)).scaled((OkRect.size() + QSize(8, 8)) * 6), "style-ok-zoom.png");

    // Each button state drawn by the painter, with its name under it; all but "normal" are the
    // dialog's default button.
    const char *const Names[] = {"default", "normal", "hot", "pressed", "disabled"};
    // "default" and "normal" share State_Enabled and differ only in the DefaultButton feature set
    // below; "disabled" has no state flags at all.
    const QStyle::State States[] = {QStyle::State_Enabled, QStyle::State_Enabled,
                                    QStyle::State_Enabled | QStyle::State_MouseOver,
                                    QStyle::State_Enabled | QStyle::State_Sunken, QStyle::State_None};
    // Five 90 pixel slots plus 10, 460 pixels wide, with each 75 pixel button leaving a gap of 15.
    QImage StatesImage(5 * 90 + 10, 60, QImage::Format_RGB32);
    StatesImage.fill(QColor(0x80, 0x80, 0x80));
    {
        QPainter P(&StatesImage);
        for (int I = 0; I < 5; ++I) {
            QStyleOptionButton Option;
            Option.rect = QRect(10 + I * 90, 8, 75, 25);
            Option.state = States[I];
            Option.features = I == 1 ? QStyleOptionButton::None : QStyleOptionButton::DefaultButton;
            Option.palette.setColor(QPalette::Button, QColor(139, 0, 0));
            QOR->drawPrimitive(QStyle::PE_PanelButtonCommand, &Option, &P);
            P.setPen(Qt::white);
            P.drawText(QRect(10 + I * 90, 36, 75, 20), Qt::AlignCenter, QString::fromLatin1(Names[I]));
        }
    }
    Save(StatesImage.scaled(StatesImage.size() * 3), "style-button-states.png");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication App(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <Splash-QOR3.png> <output folder>\n", argv[0]);
        return 2;
    }
    OutputFolder = QString::fromLocal8Bit(argv[2]);
    SplashShots(QString::fromLocal8Bit(argv[1]));
    RegisterQORStylePainter();
    // Fusion is owned here and freed when main returns, after StyleShots' panel and its widgets
    // are gone. The QOR painter is registered before it is looked up and unregistered only
    // afterwards.
    const std::unique_ptr<QStyle> Fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    StyleShots(FindLookAndFeelPainter(QStringLiteral("QORStyle")), Fusion.get());
    UnregisterQORStylePainter();
    return 0;
}
