#include "velTileControl.h"
#include "PaintTestSupport.h"
#include "QtPrinters.h"
#include "RecordingTheme.h"
#include "velStatusBar.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace PaintTest;

TEST(TileControl, TileSizesFollowTheMainWindowWidthAndDensity)
{
    struct Case
    {
        int MainWidth;
        int Ppi; // through an image's dots per metre
        QSize Size;
    };
    const Case cases[] = {
        {1920, 96, {240, 160}},  {1600, 96, {240, 160}},  {1599, 96, {216, 144}},  {1440, 96, {216, 144}},
        {1439, 96, {180, 120}},  {1280, 96, {180, 120}},  {1279, 96, {156, 104}},  {800, 96, {156, 104}},
        {1600, 120, {300, 200}}, {1440, 120, {270, 180}}, {1280, 120, {225, 150}}, {1279, 120, {195, 130}},
        {1600, 144, {360, 240}}, {1599, 144, {324, 216}}, {1280, 144, {270, 180}}, {1279, 144, {234, 156}},
    };
    for (const Case &c : cases) {
        const int ppi = MakeImage(1, 1, clWhite, c.Ppi).logicalDpiX();
        EXPECT_EQ(c.Size, TvelTileControl::TileSize(c.MainWidth, ppi)) << c.MainWidth << " at " << c.Ppi;
    }

    struct Margin
    {
        int Margin, MainWidth, Ppi, Expected;
    };
    const Margin margins[] = {
        {6, 1280, 96, 4},  // 4.5 rounds to even before the density scaling
        {6, 1280, 144, 6}, // then 4 * 1.5
        {5, 1440, 96, 4},  // 4.5 again
        {5, 1279, 96, 3},  // 3.25
        {5, 1600, 120, 6}, // 6.25
        {0, 1600, 144, 0},
    };
    for (const Margin &m : margins)
        EXPECT_EQ(m.Expected, TvelTileControl::ScaledMargin(m.Margin, m.MainWidth, m.Ppi))
            << m.Margin << " at " << m.MainWidth << ", " << m.Ppi;
}

// The tile control and the status bar share one alignment, so one form can hold both.
TEST(TileControl, KeepsTheAlignmentTheStatusBarUses)
{
    TvelTileControl control;
    EXPECT_EQ(taCenter, control.Alignment());
    TvelStatusBar bar;
    bar.SetSimpleAlignment(taRightJustify);
    control.SetAlignment(bar.SimpleAlignment());
    EXPECT_EQ(taRightJustify, control.Alignment());
}

namespace {

// A tile control painted by the recording theme, laid out for a main window and a density the
// test sets.
class TileControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FinalizeThemes();
        RegisterTheme(ThemeClass<TRecordingTheme>());
        Controller.SetTheme(TRecordingTheme::ClassName());
        Control = std::make_unique<TvelTileControl>();
        Control->SetMainWindowWidthSource([this] { return MainWidth; });
        Control->SetPpiSource([this] { return Ppi; });
        Control->SetLookAndFeelController(&Controller);
    }
    void TearDown() override
    {
        Control.reset();
        FinalizeThemes();
    }
    TRecordingTheme &Theme() { return *static_cast<TRecordingTheme *>(Controller.MenuTheme()); }

    // ACount tiles captioned "Tile 0", "Tile 1", ..., added as the menu page adds them.
    void AddTiles(int ACount)
    {
        Control->BeginUpdate();
        for (int i = 0; i < ACount; ++i) {
            auto *tile = new TvelTile(Control.get(), Control.get());
            tile->SetCaption(QStringLiteral("Tile %1").arg(i));
            Control->AddTile(tile);
        }
        Control->EndUpdate();
    }
    void Show(int AWidth, int AHeight)
    {
        // Away from the pointer, so that no tile is hovered by it.
        QCursor::setPos(0, 0);
        Control->move(100, 100);
        Control->resize(AWidth, AHeight);
        Control->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Control.get()));
    }
    TvelTile *Tile(int AIndex) const { return Control->GetTile(AIndex); }
    QList<QPoint> Positions() const
    {
        QList<QPoint> positions;
        for (int i = 0; i < Control->TileCount(); ++i)
            positions << Tile(i)->pos();
        return positions;
    }
    // Index of the framed tile, -1 for none, -2 for more than one.
    int Framed() const
    {
        int framed = -1;
        for (int i = 0; i < Control->TileCount(); ++i)
            if (Tile(i)->IsFocused())
                framed = framed == -1 ? i : -2;
        return framed;
    }
    void Press(int AKey) { QTest::keyClick(Control.get(), static_cast<Qt::Key>(AKey)); }
    void Hover(TvelTile *ATile, bool AEnter)
    {
        if (AEnter) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(ATile, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(ATile, &leave);
        }
        // The test runs the fade's steps itself.
        ATile->FadeTimer()->stop();
    }

    TvelLookAndFeelController Controller;
    std::unique_ptr<TvelTileControl> Control;
    int MainWidth = 1600;
    int Ppi = 96;
};

} // namespace

TEST_F(TileControlTest, EightTilesInTwoClientSizes)
{
    Control->SetTileMarginX(5);
    Control->SetTileMarginY(5);
    AddTiles(8);
    Show(1000, 400);
    // Two rows of four at full size; the wrap after the last tile counts as a row.
    EXPECT_EQ(QList<QPoint>({{5, 5}, {250, 5}, {495, 5}, {740, 5}, {5, 170}, {250, 170}, {495, 170}, {740, 170}}),
              Positions());
    EXPECT_EQ(QSize(240, 160), Tile(7)->size());
    EXPECT_EQ(2, Control->Rows());
    EXPECT_EQ(QPoint(3, 1), Tile(7)->TilePos());
    EXPECT_EQ((TTileData{{740, 170}, {240, 160}}), Control->TileData(Tile(7)));

    // Three a row leave a third row below the bottom; the tiles shrink until it fits at 208 x
    // 128 (the last row ends at 399 of 400).
    Control->resize(800, 400);
    EXPECT_EQ(QList<QPoint>({{5, 5}, {218, 5}, {431, 5}, {5, 138}, {218, 138}, {431, 138}, {5, 271}, {218, 271}}),
              Positions());
    EXPECT_EQ(QSize(208, 128), Tile(0)->size());
    EXPECT_EQ(2, Control->Rows());
    EXPECT_EQ(QPoint(1, 2), Tile(7)->TilePos());

    // A tile whose bottom edge is the client's bottom does not fit: one more shrink.
    Control->resize(800, 399);
    EXPECT_EQ(QSize(206, 126), Tile(0)->size());
    EXPECT_EQ(QPoint(5, 267), Tile(6)->pos());

    // The settings' size plays no part.
    Control->TileSettings()->SetWidth(200);
    Control->TileSettings()->SetHeight(130);
    Control->ArrangeTiles();
    Control->ApplyTileBounds();
    EXPECT_EQ(QSize(206, 126), Tile(0)->size());
}

TEST_F(TileControlTest, PassesAllowFiveSixAndThenAnyNumberPerRowBeforeShrinking)
{
    struct Case
    {
        int Tiles;
        QSize Client;
        QSize TileSize;
        int LastColumn; // of the last tile, all in row 0
    };
    const Case cases[] = {
        {5, {1500, 170}, {240, 160}, 4}, // five a row
        {6, {1500, 170}, {240, 160}, 5}, // six a row
        {8, {2000, 170}, {240, 160}, 7}, // then only the width wraps
        {7, {1500, 170}, {214, 134}, 6}, // seven fit a row only when shrunk
    };
    for (const Case &c : cases) {
        Control = std::make_unique<TvelTileControl>();
        Control->SetMainWindowWidthSource([this] { return MainWidth; });
        Control->SetPpiSource([this] { return Ppi; });
        Control->resize(c.Client);
        AddTiles(c.Tiles);
        EXPECT_EQ(c.TileSize, Tile(0)->size()) << c.Tiles;
        EXPECT_EQ(QPoint(c.LastColumn, 0), Tile(c.Tiles - 1)->TilePos()) << c.Tiles;
        EXPECT_EQ(0, Tile(c.Tiles - 1)->y()) << c.Tiles;
    }
}

TEST_F(TileControlTest, ArrowKeysMoveTheFrameAndEnterClicksTheFramedTile)
{
    Control->SetTileMarginX(5);
    Control->SetTileMarginY(5);
    AddTiles(8); // two rows of four, Rows 2
    Show(1000, 400);
    QList<int> clicked;
    for (int i = 0; i < 8; ++i)
        Tile(i)->OnClick = TvelTileEvent([&clicked, i](TvelTile *) { clicked << i; });
    EXPECT_EQ(-1, Framed()); // nothing framed before the first key

    struct Step
    {
        int Key;
        QPoint Focus;
        int Framed;
        QList<int> Clicked;
    };
    const Step steps[] = {
        {Qt::Key_Enter, {0, 0}, 0, {}}, // nothing framed: clicks nothing, frames (0, 0)
        {Qt::Key_Left, {0, 0}, 0, {}},  // at column 0
        {Qt::Key_Up, {0, 0}, 0, {}},    // at row 0
        {Qt::Key_Right, {1, 0}, 1, {}},     {Qt::Key_Right, {2, 0}, 2, {}},
        {Qt::Key_Right, {3, 0}, 3, {}},     {Qt::Key_Right, {3, 0}, 3, {}}, // the last of the row
        {Qt::Key_Return, {3, 0}, 3, {3}},   {Qt::Key_Down, {3, 1}, 7, {3}},
        {Qt::Key_Down, {3, 2}, -1, {3}}, // the row of the last wrap holds no tile
        {Qt::Key_Down, {3, 2}, -1, {3}},    {Qt::Key_Enter, {3, 2}, -1, {3}},
        {Qt::Key_Up, {3, 1}, 7, {3}},       {Qt::Key_Left, {2, 1}, 6, {3}},
        {Qt::Key_A, {2, 1}, 6, {3}}, // other keys change nothing
        {Qt::Key_Enter, {2, 1}, 6, {3, 6}},
    };
    for (const Step &s : steps) {
        Press(s.Key);
        EXPECT_EQ(s.Focus, Control->FocusedTile()) << std::hex << s.Key;
        EXPECT_EQ(s.Framed, Framed()) << std::hex << s.Key;
        EXPECT_EQ(s.Clicked, clicked) << std::hex << s.Key;
    }

    // Losing the keyboard focus clears the frames and keeps the position.
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(Control.get(), &focusOut);
    EXPECT_EQ(-1, Framed());
    EXPECT_EQ(QPoint(2, 1), Control->FocusedTile());
}

TEST_F(TileControlTest, DownSearchesTheNewRowLeftwardsForATile)
{
    Control->SetTileMarginX(5);
    Control->SetTileMarginY(5);
    AddTiles(7); // four, then three; no wrap after the last
    Show(1000, 400);
    EXPECT_EQ(1, Control->Rows());
    for (int key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down})
        Press(key);
    EXPECT_EQ(QPoint(2, 1), Control->FocusedTile());
    EXPECT_EQ(6, Framed());
    Press(Qt::Key_Down); // row 1 is the last
    EXPECT_EQ(QPoint(2, 1), Control->FocusedTile());
}

TEST_F(TileControlTest, DisabledButtonsRunNothingButStillFade)
{
    AddTiles(2);
    Show(600, 200);
    int clicks = 0;
    Tile(0)->OnClick = TvelTileEvent([&clicks](TvelTile *) { ++clicks; });
    QTest::mouseClick(Tile(0), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(1, clicks);

    Control->SetDisableAllButtons(true);
    QTest::mouseClick(Tile(0), Qt::LeftButton, {}, QPoint(10, 10));
    Press(Qt::Key_Enter); // frames tile 0
    Press(Qt::Key_Enter);
    EXPECT_EQ(0, Framed());
    EXPECT_EQ(1, clicks);
    Hover(Tile(0), true);
    Tile(0)->FadeInStep();
    EXPECT_EQ(1, Tile(0)->Lighten());
}

TEST_F(TileControlTest, ADisabledTileIgnoresEnterAsItIgnoresTheMouse)
{
    AddTiles(3);
    Show(800, 200);
    QList<int> clicked;
    for (int i = 0; i < 3; ++i)
        Tile(i)->OnClick = TvelTileEvent([&clicked, i](TvelTile *) { clicked << i; });
    Tile(1)->SetEnabled(false);

    QTest::mouseClick(Tile(1), Qt::LeftButton, {}, QPoint(10, 10));
    Press(Qt::Key_Right);
    ASSERT_EQ(1, Framed());
    Press(Qt::Key_Return);
    Press(Qt::Key_Enter);
    EXPECT_EQ(QList<int>(), clicked);
    EXPECT_EQ(1, Framed());

    // The frame moves on past it, and an enabled tile still opens.
    Press(Qt::Key_Right);
    Press(Qt::Key_Enter);
    EXPECT_EQ(QList<int>({2}), clicked);
}

TEST_F(TileControlTest, TheThemeIsAskedToPaintEachTileWithItsRectangleNumberAndFade)
{
    Control->TileSettings()->SetShowCaption(true);
    AddTiles(2);
    Show(600, 200);
    TvelTile *tile = Tile(0);
    tile->SetMenuNumber(12);
    tile->SetHasSubMenu(true);
    Theme().Calls.clear();
    tile->repaint();
    ASSERT_EQ(1, Theme().Calls.size());
    TThemeCall call = Theme().Calls.at(0);
    EXPECT_EQ(QStringLiteral("PaintTile"), call.Operation);
    EXPECT_EQ(TRect(3, 3, 237, 157), call.Data.ItemRect);
    EXPECT_EQ(QStringLiteral("Tile 0"), call.Data.Caption);
    EXPECT_TRUE(call.Data.ShowMenuNumbers);
    EXPECT_EQ(12, call.Data.MenuNumber);
    EXPECT_TRUE(call.Data.ShowMenuCaptions);
    EXPECT_TRUE(call.Data.ShowMenuImages);
    EXPECT_TRUE(call.Data.HasChilds);
    EXPECT_TRUE(call.Data.Enabled);
    EXPECT_FALSE(call.Data.Selected);
    EXPECT_EQ(gdVertical, call.Data.BGGradientDirection);
    EXPECT_EQ(0, call.Data.Lighten);

    // The pointer enters: 25 steps lighten 1 to 25, then the timer is released; it leaves:
    // 24 down to 0.
    Theme().Calls.clear();
    Hover(tile, true);
    EXPECT_EQ(mibButton, tile->MouseInButton());
    for (int i = 0; i < 26; ++i)
        tile->FadeInStep();
    EXPECT_EQ(nullptr, tile->FadeTimer());
    Hover(tile, false);
    EXPECT_EQ(mibFalse, tile->MouseInButton());
    for (int i = 0; i < 26; ++i)
        tile->FadeOutStep();
    QList<int> lightens;
    QList<bool> selected;
    for (const TThemeCall &c : Theme().CallsOf(QStringLiteral("PaintTile"))) {
        lightens << c.Data.Lighten;
        selected << c.Data.Selected;
    }
    QList<int> expected;
    for (int i = 1; i <= 25; ++i)
        expected << i;
    for (int i = 24; i >= 0; --i)
        expected << i;
    EXPECT_EQ(expected, lightens);
    EXPECT_EQ(25, selected.count(true));
    EXPECT_TRUE(selected.at(24) && !selected.at(25));

    // Without a theme nothing is asked.
    Control->SetLookAndFeelController(nullptr);
    Theme().Calls.clear();
    tile->repaint();
    EXPECT_TRUE(Theme().Calls.isEmpty());
}

TEST_F(TileControlTest, NumbersAndFontSizesOfThePaintRecord)
{
    AddTiles(1);
    TvelTile *tile = Tile(0);
    TvelMMAction action;
    struct Number
    {
        int TileNumber;
        const char *ActionNumber;
        bool Shown;
        int Painted;
    };
    const Number numbers[] = {
        {3, "7", true, 3},    // the tile's own number
        {-1, "7", true, 7},   // from the action
        {-1, "x7", false, 0}, // not a number
        {0, "7", false, 0},   {-1, "0", false, 0},
    };
    tile->SetAction(&action);
    for (const Number &n : numbers) {
        action.SetMenuNumber(QString::fromUtf8(n.ActionNumber));
        tile->SetMenuNumber(n.TileNumber);
        const TvelItemPaintData data = tile->GetPaintData();
        EXPECT_EQ(n.Shown, data.ShowMenuNumbers) << n.TileNumber << " " << n.ActionNumber;
        EXPECT_EQ(n.Painted, data.MenuNumber) << n.TileNumber << " " << n.ActionNumber;
    }
    EXPECT_EQ(0, tile->MenuNumber()) << "the number read from the action is kept";
    EXPECT_FALSE(tile->GetPaintData().ShowMenuCaptions); // the settings' default

    QFont font = tile->font();
    font.setPointSize(10);
    tile->setFont(font);
    const std::pair<int, int> widths[] = {{206, 13}, {205, 12}, {166, 12}, {165, 11}, {126, 11}, {125, 10}};
    for (const auto &[width, size] : widths) {
        tile->resize(width, 100);
        EXPECT_EQ(size, tile->GetPaintData().FontSize) << width;
    }
}

TEST_F(TileControlTest, FocusFrameIsTwoDesignPixelsInsideTheTile)
{
    AddTiles(1);
    TvelTile *tile = Tile(0);
    tile->resize(40, 30);
    tile->SetColor(clWhite);
    Theme().TileColor = 0x0000FF;
    tile->SetIsFocused(true);
    const QImage image = tile->RenderTile(tile->GetPaintData());
    const std::map<TColor, char> key = {{clWhite, '.'}, {0x808080, '#'}, {0x0000FF, 'r'}};
    // Frame, the tile's colour, then the theme's body from the item rectangle 3 pixels in.
    EXPECT_EQ("##." + std::string(34, 'r') + ".##", Rows(image, TRect(0, 15, 40, 16), key).at(0));
    std::vector<std::string> column = Rows(image, TRect(20, 0, 21, 30), key);
    std::string down;
    for (const std::string &pixel : column)
        down += pixel;
    EXPECT_EQ("##." + std::string(24, 'r') + ".##", down);

    // Two pixels of the design: three at 144 pixels per inch, up to the theme's rectangle.
    Ppi = 144;
    EXPECT_EQ("###r", Rows(tile->RenderTile(tile->GetPaintData()), TRect(0, 15, 4, 16), key).at(0));

    tile->SetIsFocused(false);
    EXPECT_EQ('.', Rows(tile->RenderTile(tile->GetPaintData()), TRect(0, 15, 1, 16), key).at(0).at(0));
}

TEST_F(TileControlTest, ActionsBecomeTilesAndTilesFollowTheirActions)
{
    TvelMMAction first, second, third;
    first.SetCaption(QStringLiteral("Upload"));
    second.SetCaption(QStringLiteral("Racks"));
    third.SetCaption(QStringLiteral("Reports"));
    QList<TvelTile *> told;
    Control->OnSetTileAction = TOnSetTileAction([&told](TvelTileControl *, TvelTile *ATile) { told << ATile; });
    Control->TileActions() = {&first, &second, &third};
    Control->BeginUpdate();
    Control->EndUpdate();
    ASSERT_EQ(3, Control->TileCount());
    EXPECT_EQ(QStringLiteral("Racks"), Tile(1)->Caption());
    EXPECT_EQ(&second, Tile(1)->Action());
    EXPECT_EQ(Control.get(), Tile(1)->TileControl());
    EXPECT_EQ(QList<TvelTile *>({Tile(0), Tile(1), Tile(2)}), told);

    // The tile follows its action while it holds the action's value.
    second.SetCaption(QStringLiteral("Rack numbers"));
    second.SetEnabled(false);
    EXPECT_EQ(QStringLiteral("Rack numbers"), Tile(1)->Caption());
    EXPECT_FALSE(Tile(1)->Enabled());
    Tile(1)->SetCaption(QStringLiteral("Own"));
    second.SetCaption(QStringLiteral("Racks again"));
    EXPECT_EQ(QStringLiteral("Own"), Tile(1)->Caption());

    // Without OnClick the click runs the action.
    int executed = 0;
    first.SetOnExecute(TvelNotifyEvent([&executed](TvelComponent *) { ++executed; }));
    Tile(0)->Click();
    EXPECT_EQ(1, executed);

    // Fewer actions: tiles go from the end.
    QPointer<TvelTile> last = Tile(2);
    Control->TileActions() = {&first};
    Control->BeginUpdate();
    Control->EndUpdate();
    EXPECT_EQ(1, Control->TileCount());
    EXPECT_TRUE(last.isNull());
}

TEST_F(TileControlTest, GuardsOfTheTileList)
{
    AddTiles(2);
    EXPECT_THROW(Control->GetTile(2), EvelArgumentOutOfRange);
    EXPECT_THROW(Control->GetTile(-1), EvelArgumentOutOfRange);
    EXPECT_THROW(Control->ExchangeControls(0, 2), EvelArgumentOutOfRange);
    TvelTile *first = Tile(0);
    Control->ExchangeControls(0, 1);
    EXPECT_EQ(first, Tile(1));

    // A tile added outside BeginUpdate and EndUpdate is laid out at the next resize.
    auto *late = new TvelTile(Control.get(), Control.get());
    Control->AddTile(late);
    Show(1000, 400);
    EXPECT_EQ(QSize(240, 160), late->size());
    EXPECT_EQ(QPoint(2, 0), late->TilePos());

    // A tile freed elsewhere leaves the list.
    delete Tile(0);
    EXPECT_EQ(2, Control->TileCount());
    Control->ClearTiles();
    EXPECT_EQ(0, Control->TileCount());
}

TEST_F(TileControlTest, ATileOutsideATileControlClicksAsNotDisabled)
{
    TvelTile loose;
    int clicks = 0;
    loose.OnClick = TvelTileEvent([&clicks](TvelTile *) { ++clicks; });
    loose.Click();
    EXPECT_EQ(1, clicks);
    EXPECT_FALSE(loose.GetPaintData().ShowMenuCaptions);

    TvelMMAction action;
    action.SetMenuNumber(QStringLiteral("4"));
    TvelTile bound;
    bound.SetAction(&action);
    EXPECT_EQ(4, bound.GetPaintData().MenuNumber);
    bound.Click(); // an action without a handler: nothing happens
}

TEST_F(TileControlTest, TheBackgroundPictureFillsABoxInTheBottomRightCorner)
{
    TvelImageList images(64, 32);
    Control->SetImageList(&images);
    Control->SetColor(clWhite);
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(ColorToQColor(0x0000FF));
    Control->SetBackgroundImage(picture);
    Control->resize(200, 100);
    QImage image = MakeImage(200, 100, clBlack);
    Control->render(&image);
    // a = Round(45) = 45 high; 64 x 45 / 32 = 90 wide.
    EXPECT_EQ(0x0000FF, PixelAt(image, 110, 55));
    EXPECT_EQ(0x0000FF, PixelAt(image, 199, 99));
    EXPECT_EQ(clWhite, PixelAt(image, 109, 55));
    EXPECT_EQ(clWhite, PixelAt(image, 110, 54));
}

TEST_F(TileControlTest, MouseButtonsOnATile)
{
    AddTiles(2);
    Show(600, 200);
    TvelTile *tile = Tile(1);
    QTest::mousePress(tile, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(tile->GetPaintData().Down);
    QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(tile->GetPaintData().Down);

    // The right button opens the tile's own menu and names the tile in it; no click.
    QMenu menu;
    menu.addAction(QStringLiteral("Open in a new tab"));
    tile->SetPopupmenu(&menu);
    int clicks = 0;
    tile->OnClick = TvelTileEvent([&clicks](TvelTile *) { ++clicks; });
    QTest::mouseClick(tile, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(tile, menu.property("PopupComponent").value<QObject *>());
    EXPECT_EQ(0, clicks);
    menu.close();
}

TEST_F(TileControlTest, FontSizesGivenInPixelsCountInPointsAtTheLayoutsDensity)
{
    AddTiles(1);
    TvelTile *tile = Tile(0);
    tile->resize(150, 100); // plus 1
    QFont font = tile->font();
    font.setPixelSize(15); // a form font of height -15: 11.25 points at 96, 7.5 at 144
    tile->setFont(font);
    EXPECT_EQ(12, tile->GetPaintData().FontSize);
    Ppi = 144;
    EXPECT_EQ(9, tile->GetPaintData().FontSize); // 7.5 rounds up
}

TEST_F(TileControlTest, AControllerThatGoesLeavesTheControlWithoutOne)
{
    auto controller = std::make_unique<TvelLookAndFeelController>();
    Control->SetLookAndFeelController(controller.get());
    controller.reset();
    EXPECT_EQ(nullptr, Control->LookAndFeelController());
    AddTiles(1);
    EXPECT_FALSE(Tile(0)->RenderTile(Tile(0)->GetPaintData()).isNull()); // paints its colour only
}
