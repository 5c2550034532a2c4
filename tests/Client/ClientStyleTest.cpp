/*
 * Tests the painter registered as "QORStyle": how registration owns and frees it, its colour
 * values, and how it draws button panels and frames, checked pixel by pixel. It also covers the
 * buttons of the login and message dialogs at 96 and 144 pixels per inch, the main window's flat
 * tab bar, and the style manager resolved from a container. Pixel checks either paint onto a blue
 * canvas or render a widget into a blue image, then compare the colours Rings reads at each edge's
 * middle. ClientStyleTest registers the painter in SetUp and unregisters it in TearDown.
 * ClientLookTest builds the main window through ClientMainFixture instead.
 */
#include "ClientMainFixture.h"
#include "Login.Form.h"
#include "Shared.ManagerContainer.h"
#include "dClient.LookAndFeel.Data.h"
#include "uClient.Style.ZUQ.h"
#include "uClient.StyleManager.h"
#include "uMessageDialog.h"
#include "velColors.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStyleOption>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QColor Grey(0x80, 0x80, 0x80);
const QColor White(Qt::white);
const QColor DarkRed(139, 0, 0);

// The colours of ring 0 (the outer pixel row and column), ring 1 and ring 2 at the middle of
// all four sides; every side must agree, else the ring's colour is reported as invalid.
std::array<QColor, 3> Rings(const QImage &AImage)
{
    // For a 60 by 24 canvas, ring 1 samples (30,1), (30,22), (1,12) and (58,12). An invalid colour
    // never equals an expected valid one, so a side that disagrees fails the check.
    std::array<QColor, 3> Result;
    const int W = AImage.width(), H = AImage.height();
    for (int R = 0; R < 3; ++R) {
        const QColor Top = AImage.pixelColor(W / 2, R), Bottom = AImage.pixelColor(W / 2, H - 1 - R),
                     Left = AImage.pixelColor(R, H / 2), Right = AImage.pixelColor(W - 1 - R, H / 2);
        Result[R] = (Top == Bottom && Top == Left && Top == Right) ? Top : QColor();
    }
    return Result;
}

QImage Canvas(int AWidth = 60, int AHeight = 24)
{
    // Opaque RGB filled with blue, a colour the painter is not expected to use, so any pixel it
    // leaves untouched stays blue.
    QImage Image(AWidth, AHeight, QImage::Format_RGB32);
    Image.fill(Qt::blue);
    return Image;
}

class ClientStyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ASSERT_NE ends the test at once if no painter is found under the name, so no test body
        // runs with a null Painter.
        RegisterQORStylePainter();
        Painter = qobject_cast<TQORStylePainter *>(FindLookAndFeelPainter(QStringLiteral("QORStyle")));
        ASSERT_NE(Painter, nullptr);
    }
    void TearDown() override { UnregisterQORStylePainter(); }

    TQORStylePainter *Painter = nullptr;
};

TEST_F(ClientStyleTest, RegistryOwnsOnePainterUnderItsName)
{
    EXPECT_EQ(Painter->objectName(), u"QORStyle");
    EXPECT_EQ(Painter->LookAndFeelName(), u"QORStyle");
    EXPECT_EQ(Painter->parent(), qApp);
    // Registering a second time must hand back the same object. QPointer turning null after
    // unregistering shows the painter is deleted, and a second unregister must not throw.
    RegisterQORStylePainter();
    EXPECT_EQ(FindLookAndFeelPainter(QStringLiteral("QORStyle")), Painter);
    EXPECT_EQ(FindLookAndFeelPainter(QStringLiteral("QORStyleTab")), nullptr);

    QPointer<QStyle> Registered = Painter;
    UnregisterQORStylePainter();
    EXPECT_EQ(Registered, nullptr);
    EXPECT_EQ(FindLookAndFeelPainter(QStringLiteral("QORStyle")), nullptr);
    EXPECT_NO_THROW(UnregisterQORStylePainter());
}

TEST_F(ClientStyleTest, Colours)
{
    EXPECT_EQ(Painter->LookAndFeelStyle(), TcxLookAndFeelStyle::lfsSkin);
    EXPECT_EQ(Painter->DefaultTabsBackgroundColor(), 0x808080);
    EXPECT_EQ(Painter->DefaultRootTabsBackgroundColor(), 0x808080);
    EXPECT_EQ(Painter->LayoutControlEmptyAreaColor(), 0x808080);
    EXPECT_EQ(Painter->BorderHighlightColor(), 0x808080);
    EXPECT_EQ(Painter->ToggleSwitchToggleColor(true), clGrayText);
    EXPECT_EQ(Painter->ToggleSwitchToggleColor(false), clWhite);

    // The root tabs follow the tabs colour of whatever painter derives from this one.
    struct TDerived : TQORStylePainter
    {
        TColor DefaultTabsBackgroundColor() const override { return 0x123456; }
    } Derived;
    EXPECT_EQ(Derived.DefaultRootTabsBackgroundColor(), 0x123456);
}

TEST_F(ClientStyleTest, ButtonFramesByState)
{
    struct Case
    {
        const char *Name;
        QStyle::State State;
        bool Default;
        TcxButtonState Expected;
        int WhiteFrames;
    };
    // WhiteFrames 2 means ring 1 is white as well as ring 0. Focus alone gives a non-default
    // button the default look. Hover or press on a default button drops it to one frame.
    // State_None, lacking State_Enabled, counts as disabled.
    const Case Cases[] = {
        {"default", QStyle::State_Enabled, true, TcxButtonState::cxbsDefault, 2},
        {"normal", QStyle::State_Enabled, false, TcxButtonState::cxbsNormal, 1},
        {"focused", QStyle::State_Enabled | QStyle::State_HasFocus, false, TcxButtonState::cxbsDefault, 2},
        {"hot default", QStyle::State_Enabled | QStyle::State_MouseOver, true, TcxButtonState::cxbsHot, 1},
        {"pressed default", QStyle::State_Enabled | QStyle::State_Sunken, true, TcxButtonState::cxbsPressed, 1},
        {"checked", QStyle::State_Enabled | QStyle::State_On, false, TcxButtonState::cxbsPressed, 1},
        {"disabled default", QStyle::State_None, true, TcxButtonState::cxbsDisabled, 1},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        QStyleOptionButton Option;
        Option.rect = QRect(0, 0, 60, 24);
        Option.state = C.State;
        Option.features = C.Default ? QStyleOptionButton::DefaultButton : QStyleOptionButton::None;
        Option.palette.setColor(QPalette::Button, DarkRed);
        EXPECT_EQ(TQORStylePainter::ButtonState(&Option), C.Expected);

        QImage Image = Canvas();
        QPainter P(&Image);
        Painter->drawPrimitive(QStyle::PE_PanelButtonCommand, &Option, &P);
        P.end();
        const auto R = Rings(Image);
        EXPECT_EQ(R[0], White);
        EXPECT_EQ(R[1], C.WhiteFrames == 2 ? White : DarkRed);
        EXPECT_EQ(R[2], DarkRed);
        EXPECT_EQ(Image.pixelColor(0, 0), White); // corners are square
    }
}

TEST_F(ClientStyleTest, BorderIsOneGreyPixelInEveryState)
{
    // Three states by two frame elements make six drawings. Ring 1 staying blue shows the line
    // width of 1 paints exactly one pixel and leaves the inside alone.
    for (const QStyle::State State :
         {QStyle::State(QStyle::State_Enabled), QStyle::State_Enabled | QStyle::State_HasFocus,
          QStyle::State_Enabled | QStyle::State_MouseOver}) {
        for (const QStyle::PrimitiveElement Element : {QStyle::PE_Frame, QStyle::PE_FrameLineEdit}) {
            SCOPED_TRACE(testing::Message() << State << " " << Element);
            QStyleOptionFrame Option;
            Option.rect = QRect(0, 0, 60, 24);
            Option.state = State;
            Option.lineWidth = 1;
            QImage Image = Canvas();
            QPainter P(&Image);
            Painter->drawPrimitive(Element, &Option, &P);
            P.end();
            const auto R = Rings(Image);
            EXPECT_EQ(R[0], Grey);
            EXPECT_EQ(R[1], QColor(Qt::blue));
        }
    }
}

// Controls that name the skin are drawn by it as a whole.
TEST_F(ClientStyleTest, ControlsDrawnWithThePainter)
{
    QPushButton Default(QStringLiteral("OK"));
    Default.setDefault(true);
    QPushButton Plain(QStringLiteral("Cancel"));
    for (QPushButton *Button : {&Default, &Plain}) {
        Button->setStyle(Painter);
        QPalette Palette = Button->palette();
        Palette.setColor(QPalette::Button, DarkRed);
        Palette.setColor(QPalette::ButtonText, White);
        Button->setPalette(Palette);
        Button->resize(75, 25);
    }
    QLineEdit Edit;
    Edit.setStyle(Painter);
    Edit.resize(120, 22);
    QFrame Frame;
    Frame.setFrameStyle(QFrame::StyledPanel);
    Frame.setStyle(Painter);
    Frame.resize(80, 40);

    struct Case
    {
        QWidget *Widget;
        QColor Ring0, Ring1;
    };
    const Case Cases[] = {
        {&Default, White, White},
        {&Plain, White, DarkRed},
        {&Edit, Grey, Edit.palette().color(QPalette::Base)},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Widget->metaObject()->className());
        const QImage Image = C.Widget->grab().toImage();
        const auto R = Rings(Image);
        EXPECT_EQ(R[0], C.Ring0);
        EXPECT_EQ(R[1], C.Ring1);
    }
    // The frame is checked at the middle of each edge of its 80 by 40 area: (0,20), (79,20),
    // (40,0) and (40,39).
    const QImage FrameImage = Frame.grab().toImage();
    EXPECT_EQ(FrameImage.pixelColor(0, 20), Grey);
    EXPECT_EQ(FrameImage.pixelColor(79, 20), Grey);
    EXPECT_EQ(FrameImage.pixelColor(40, 0), Grey);
    EXPECT_EQ(FrameImage.pixelColor(40, 39), Grey);
}

// Every pixel of a dark-red button is dark red, white, or a blend of the two (its text): no
// focus frame, gradient or border of another colour.
bool OnlyWhiteAndDarkRed(const QImage &AImage)
{
    for (int Y = 0; Y < AImage.height(); ++Y)
        for (int X = 0; X < AImage.width(); ++X) {
            const QColor C = AImage.pixelColor(X, Y);
            // Dark red (139,0,0), white and a blend such as (197,128,128) all pass. Blue fails on
            // green != blue, and grey (128,128,128) fails on red < 139.
            if (C.green() != C.blue() || C.red() < 139 || C.red() < C.green())
                return false;
        }
    return true;
}

// The ink inside the button's frames: what is not the face colour.
QRect TextInk(const QImage &AImage)
{
    QRect Ink;
    // Three pixels on every side, rings 0 to 2, are skipped. The union of one-pixel rectangles is
    // the bounding box of the ink; with no ink it stays empty, with height 0.
    for (int Y = 3; Y < AImage.height() - 3; ++Y)
        for (int X = 3; X < AImage.width() - 3; ++X)
            if (AImage.pixelColor(X, Y) != DarkRed)
                Ink |= QRect(X, Y, 1, 1);
    return Ink;
}

QImage Render(QWidget &AWidget, int APpi)
{
    QImage Image(AWidget.size(), QImage::Format_RGB32);
    Image.fill(Qt::blue);
    // The density is stored in dots per metre: 96 / 0.0254 rounds to 3780 and 144 / 0.0254 to
    // 5669. render then draws the widget for that density.
    Image.setDotsPerMeterX(qRound(APpi / 0.0254));
    Image.setDotsPerMeterY(qRound(APpi / 0.0254));
    AWidget.render(&Image);
    return Image;
}

// The login dialog's and the message dialog's buttons are the painter's: dark red, a white
// frame, a second one on the default (or focused) button, white text 15 pixels high.
TEST_F(ClientStyleTest, TheDialogsDarkRedButtonsAreDrawnByThePainter)
{
    QTemporaryDir Dir;
    // Settings and local data go to a temporary folder before the login dialog is built;
    // LOCALAPPDATA is unset again at the end.
    qputenv("LOCALAPPDATA", Dir.path().toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Dir.path());
    TfrmLogin Login(QStringList{QStringLiteral("/username:milker"), QStringLiteral("/password:secret")});
    Login.show();
    QApplication::setActiveWindow(&Login);
    auto *OK = Login.findChild<QPushButton *>(QStringLiteral("btnOK"));
    auto *Cancel = Login.findChild<QPushButton *>(QStringLiteral("btnCancel"));
    const auto Message =
        CreateMessageDialog(QStringLiteral("Exit"), QStringLiteral("Sure?"), mtConfirmation, {mbYes, mbNo}, mbYes);
    // value returns nullptr when there are fewer buttons. The ASSERT_NE in Check then returns from
    // the lambda only, and the next case still runs.
    auto *Yes = Message->findChildren<QPushButton *>().value(0);
    auto *No = Message->findChildren<QPushButton *>().value(1);

    struct Case
    {
        const char *Name;
        QPushButton *Button;
        bool TwoFrames;
    };
    const auto Check = [&](const Case &C) {
        SCOPED_TRACE(C.Name);
        ASSERT_NE(C.Button, nullptr);
        EXPECT_EQ(C.Button->style(), Painter);
        EXPECT_TRUE(C.Button->styleSheet().isEmpty());
        // At both densities the caption's ink must be 8 to 15 pixels tall, within the 15-pixel
        // font.
        EXPECT_EQ(C.Button->font().pixelSize(), 15);
        for (const int Ppi : {96, 144}) {
            SCOPED_TRACE(Ppi);
            const QImage Image = Render(*C.Button, Ppi);
            const auto R = Rings(Image);
            EXPECT_EQ(R[0], White);
            EXPECT_EQ(R[1], C.TwoFrames ? White : DarkRed);
            EXPECT_EQ(R[2], DarkRed);
            EXPECT_TRUE(OnlyWhiteAndDarkRed(Image));
            const QRect Ink = TextInk(Image);
            EXPECT_GE(Ink.height(), 8);
            EXPECT_LE(Ink.height(), 15);
            // Both frames run along the whole edge, past the caption.
            EXPECT_EQ(Image.pixelColor(Ink.center().x(), 1), C.TwoFrames ? White : DarkRed);
        }
    };
    for (const Case &C : {Case{"OK", OK, true}, Case{"Cancel", Cancel, false}})
        Check(C);
    // The focused button is the one Enter presses: it takes the default button's frames, and
    // reaching it with the keyboard draws no other focus frame.
    OK->setFocus();
    // Tab moves the focus from OK to Cancel. Cancel then takes the two frames and OK, though it is
    // the dialog's default, draws one.
    QTest::keyClick(OK, Qt::Key_Tab);
    ASSERT_TRUE(Cancel->hasFocus());
    for (const Case &C : {Case{"focused Cancel", Cancel, true}, Case{"OK while Cancel has the focus", OK, false}})
        Check(C);

    Message->show();
    QApplication::setActiveWindow(Message.get());
    // Yes is expected to hold the focus after show, being the default button passed as mbYes.
    ASSERT_TRUE(Yes->hasFocus());
    for (const Case &C : {Case{"Yes", Yes, true}, Case{"No", No, false}})
        Check(C);
    QTest::keyClick(Yes, Qt::Key_Tab);
    ASSERT_TRUE(No->hasFocus());
    for (const Case &C : {Case{"No after Tab", No, true}, Case{"Yes after Tab", Yes, false}})
        Check(C);
    qunsetenv("LOCALAPPDATA");
}

using ClientLookTest = ClientMainFixture;

// The main window's tab control is flat: square tabs of one face colour framed by one line,
// the current one open to the page; not the platform's rounded, shaded tabs.
TEST_F(ClientLookTest, TheMainWindowsTabsAreFlat)
{
    NewMainFormWithMenu();
    // The menu page is the first tab and form 13 opens a second, so the bar holds exactly two.
    // processEvents lets the bar lay them out before tabRect is read.
    ASSERT_NE(TDIManager()->OpenFormByID(13, false), nullptr);
    QTabBar *Bar = Tabs()->TabBar();
    ASSERT_EQ(Bar->count(), 2);
    QCoreApplication::processEvents();
    // Colours are compared as TColor: both expected values go through ColorToRGB and each pixel
    // through QColorToColor.
    const TColor Face = ColorToRGB(clBtnFace), Line = ColorToRGB(clBtnShadow);
    for (const int Ppi : {96, 144}) {
        SCOPED_TRACE(Ppi);
        const QImage Image = Render(*Bar, Ppi);
        const auto At = [&Image](int X, int Y) { return QColorToColor(Image.pixelColor(X, Y)); };
        for (int Tab = 0; Tab < 2; ++Tab) {
            SCOPED_TRACE(Tab);
            const bool Current = Tab == Bar->currentIndex();
            const QRect R = Bar->tabRect(Tab);
            const int Left = R.x(), Right = R.x() + R.width() - 1, Middle = R.x() + R.width() / 2;
            // The others hang two pixels shorter below the bar's top line.
            const int Foot = R.y() + R.height() - 1 - (Current ? 0 : 2);
            // A column between the frame and the caption: the face from top to bottom.
            for (int Y = Current ? 0 : 2; Y < Foot; ++Y)
                EXPECT_EQ(At(Left + 2, Y), Face) << Y;
            EXPECT_EQ(At(Left, Foot), Line);
            EXPECT_EQ(At(Right, Foot), Line);
            EXPECT_EQ(At(Middle, Foot), Line);
            EXPECT_EQ(At(Left, Foot / 2), Line);
            EXPECT_EQ(At(Left + 1, Foot / 2), Face);
            // Over the current tab the page goes on; over the others runs the bar's top line.
            EXPECT_EQ(At(Middle, 0), Current ? Face : Line);
        }
    }
}

TEST(StyleManagerTest, ContainerHoldsOneManagerWithTheLayoutLooks)
{
    TContainer Container;
    RegisterStyleManager(Container);
    Container.Build();
    const auto Manager = Container.Resolve<IZUQStyleManager>();
    ASSERT_NE(Manager, nullptr);
    // Resolving twice gives the same pointer, so the container holds one manager. Its data lists
    // exactly two layout looks, "QORStyle" then "QORStyleTab".
    EXPECT_EQ(Container.Resolve<IZUQStyleManager>(), Manager);

    const TdmlookAndFeelDataZUQ *Data = Manager->GetData();
    ASSERT_NE(Data, nullptr);
    ASSERT_EQ(Data->LayoutLookAndFeelList.size(), 2);
    EXPECT_EQ(Data->LayoutLookAndFeelList[0]->SkinName, u"QORStyle");
    EXPECT_EQ(Data->LayoutLookAndFeelList[1]->SkinName, u"QORStyleTab");
}

} // namespace
