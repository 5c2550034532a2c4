#include "Shared.ManagerContainer.h"
#include "dClient.LookAndFeel.Data.h"
#include "uClient.Style.ZUQ.h"
#include "uClient.StyleManager.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleOption>

#include <gtest/gtest.h>

namespace {

const QColor Grey(0x80, 0x80, 0x80);
const QColor White(Qt::white);
const QColor DarkRed(139, 0, 0);

// The colours of ring 0 (the outer pixel row and column), ring 1 and ring 2 at the middle of
// all four sides; every side must agree, else the ring's colour is reported as invalid.
std::array<QColor, 3> Rings(const QImage &AImage)
{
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
    QImage Image(AWidth, AHeight, QImage::Format_RGB32);
    Image.fill(Qt::blue);
    return Image;
}

class ClientStyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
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
    const Case Cases[] = {
        {"default", QStyle::State_Enabled, true, TcxButtonState::cxbsDefault, 2},
        {"normal", QStyle::State_Enabled, false, TcxButtonState::cxbsNormal, 1},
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
    const QImage FrameImage = Frame.grab().toImage();
    EXPECT_EQ(FrameImage.pixelColor(0, 20), Grey);
    EXPECT_EQ(FrameImage.pixelColor(79, 20), Grey);
    EXPECT_EQ(FrameImage.pixelColor(40, 0), Grey);
    EXPECT_EQ(FrameImage.pixelColor(40, 39), Grey);
}

TEST(StyleManagerTest, ContainerHoldsOneManagerWithTheLayoutLooks)
{
    TContainer Container;
    RegisterStyleManager(Container);
    Container.Build();
    const auto Manager = Container.Resolve<IZUQStyleManager>();
    ASSERT_NE(Manager, nullptr);
    EXPECT_EQ(Container.Resolve<IZUQStyleManager>(), Manager);

    const TdmlookAndFeelDataZUQ *Data = Manager->GetData();
    ASSERT_NE(Data, nullptr);
    ASSERT_EQ(Data->LayoutLookAndFeelList.size(), 2);
    EXPECT_EQ(Data->LayoutLookAndFeelList[0]->SkinName, u"QORStyle");
    EXPECT_EQ(Data->LayoutLookAndFeelList[1]->SkinName, u"QORStyleTab");
}

} // namespace
