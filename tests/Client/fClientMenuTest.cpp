/*
 * Tests the client's menu page: once a main window has loaded its menu, the page shows one tile
 * per visible entry below the root entry, with pictures taken from the menu data module. Further
 * tests cover keyboard focus after login, a focus frame with enough contrast, opening a function
 * or reselecting its tab by form id, sub-menu popups, and an entry whose form class does not
 * exist. Each test builds a fresh main window through the fixture. MenuPage hides form id 19 and
 * then opens the page as tab 0, so the tile indices used below follow the default menu without
 * that entry. Contrast gives the colour ratio that the frame test checks.
 */
#include "ClientMainFixture.h"

#include "PaintTestSupport.h"
#include "dClient.Main.Menu.h"
#include "fClient.Menu.h"
#include "velCanvas.h"
#include "velMenuEditorEx.h"
#include "velMulDiv.h"
#include "velTileControl.h"

#include <QMenu>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

class ClientMenuTest : public ClientMainFixture
{
protected:
    // The menu page of a new main window; with AHideReports the entry of form id 19 is hidden.
    TfrmClientMenu *MenuPage(bool AHideReports = true)
    {
        // The menu must be loaded before OpenMainMenu, because the page makes its tiles only once,
        // when it opens (see WithoutTheRootEntryThePageHasNoTiles).
        NewMainForm();
        LoadMenu();
        if (AHideReports) {
            TvelBaseItemEx *reports = nullptr;
            // FindMenuItem reports the entry through its out parameter; if form id 19 is absent,
            // nothing is hidden and the page gets one tile more.
            if (MenuManager()->FindMenuItem(19, reports))
                reports->SetVisible(false);
        }
        Form->OpenMainMenu(false);
        // The menu page is expected in tab 0; qobject_cast yields null if another form sits there,
        // which callers check with ASSERT_TRUE.
        return qobject_cast<TfrmClientMenu *>(TDIManager()->GetTDIForm(0).Form);
    }
    // The tile that shows the keyboard frame, -1 for none.
    static int Framed(TvelTileControl *ATiles)
    {
        // Returns the first focused tile in tile order; with no tile focused the loop ends and -1
        // is returned.
        for (int i = 0; i < ATiles->TileCount(); ++i)
            if (ATiles->GetTile(i)->IsFocused())
                return i;
        return -1;
    }
    static QStringList TabCaptions()
    {
        QStringList captions;
        // Captions are collected in tab-index order.
        for (int i = 0; i < Tabs()->TabCount(); ++i)
            captions.append(Tabs()->TabCaption(i));
        return captions;
    }
};

// Contrast of two colours as the accessibility guidelines measure it (1 to 21); a focus frame
// needs 3 against the colours beside it.
double Contrast(TColor A, TColor B)
{
    // Relative luminance: each channel is linearised and then weighted, with green counting most.
    const auto luminance = [](TColor AColor) {
        const auto linear = [](int AChannel) {
            const double c = AChannel / 255.0;
            // Scales 0..255 to 0..1; low values use the linear segment and the rest the power
            // curve, so 255 gives ((1 + 0.055) / 1.055)^2.4 = 1 and 0 gives 0.
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(GetRValue(AColor)) + 0.7152 * linear(GetGValue(AColor)) +
               0.0722 * linear(GetBValue(AColor));
    };
    const double a = luminance(A);
    const double b = luminance(B);
    // The brighter value always goes on top, so the order of A and B does not matter: white
    // against black gives 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

TEST_F(ClientMenuTest, OneTilePerVisibleEntryInOrderWithTheEntrysValuesAndPicture)
{
    TfrmClientMenu *page = MenuPage();
    ASSERT_TRUE(page);
    TvelTileControl *tiles = page->velTileControl;
    struct Expected
    {
        int FormID;
        QString Caption;
        bool Enabled;
        int MenuNumber;
        bool HasSubMenu;
        int ImageIndex;
    };
    // The five tiles come in menu order, with form id 19 hidden; ImageIndex -1 marks form id 18,
    // for which ImageIndexOfFormID has no picture, so that tile's picture must be null.
    const Expected expected[] = {
        {12, u"Upload robot file"_s, true, 1, false, 0}, {13, u"Herd"_s, true, -1, false, 1},
        {16, u"Milk recording"_s, true, 2, true, 2},     {17, u"Feed"_s, true, 4, false, 8},
        {18, u"Farm settings"_s, false, 5, false, -1},
    };
    ASSERT_EQ(tiles->TileCount(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < tiles->TileCount(); ++i) {
        const Expected &e = expected[i];
        SCOPED_TRACE(e.FormID);
        TvelTile *tile = tiles->GetTile(i);
        EXPECT_EQ(tile->FormID(), e.FormID);
        EXPECT_EQ(tile->Caption(), e.Caption);
        EXPECT_EQ(tile->Enabled(), e.Enabled);
        EXPECT_EQ(tile->MenuNumber(), e.MenuNumber);
        EXPECT_EQ(tile->HasSubMenu(), e.HasSubMenu);
        // SubMenuOfTile must return a menu exactly for the tiles that report a sub-menu.
        EXPECT_EQ(page->SubMenuOfTile(i) != nullptr, e.HasSubMenu);
        EXPECT_TRUE(tile->ShowImage());
        EXPECT_TRUE(tile->OnClick.Assigned());
        if (e.ImageIndex < 0) {
            EXPECT_TRUE(tile->Picture().isNull());
        } else {
            EXPECT_EQ(tile->Picture(), page->FdmMenuActions->ilMainMenu->Image(e.ImageIndex));
            EXPECT_FALSE(tile->Picture().isNull());
        }
    }
    EXPECT_EQ(tiles->LookAndFeelController(), Form->LookAndFeelController());
    // The image list holds nine pictures even though these tiles use only five of them.
    EXPECT_EQ(page->FdmMenuActions->ilMainMenu->Count(), 9);
}

TEST_F(ClientMenuTest, TheDataModuleHasNinePicturesOfItsOwnForSevenFormIds)
{
    // The data module is built on its own, without a main window, so its pictures do not depend on
    // a loaded menu.
    TdmClientMenu module;
    ASSERT_EQ(module.ilMainMenu->Count(), 9);
    QList<QImage> pictures;
    for (int i = 0; i < 9; ++i) {
        const QImage picture = module.ilMainMenu->Image(i);
        EXPECT_EQ(picture.size(), QSize(64, 64));
        // QList::contains compares images by value, so a duplicated picture fails here and names
        // its index.
        EXPECT_FALSE(pictures.contains(picture)) << i;
        pictures.append(picture);
    }
    // Seven form ids have pictures; every other id, including the root 0 and the sub-menu entry
    // 161, maps to -1.
    const std::pair<int, int> table[] = {{12, 0}, {13, 1},  {14, 6}, {15, 7},  {16, 2},  {17, 8},
                                         {19, 3}, {18, -1}, {0, -1}, {11, -1}, {20, -1}, {161, -1}};
    for (const auto &[formId, index] : table)
        EXPECT_EQ(TdmClientMenu::ImageIndexOfFormID(formId), index) << formId;
}

// Right after the login the one-shot timer opens the page; the tiles have the keyboard then,
// without a Tab or a click, and again whenever the page is shown.
TEST_F(ClientMenuTest, AfterTheLoginTheTilesHaveTheKeyboard)
{
    TfrmClientMain &form = NewMainForm();
    LoadMenu();
    // The window must be active before the timer slot runs, because QApplication::focusWidget only
    // reports a widget inside the active window.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The timer's slot is called directly rather than waiting for it to fire.
    form.tmrOpenMenuDelayTimer();
    auto *page = qobject_cast<TfrmClientMenu *>(TDIManager()->GetTDIForm(0).Form);
    ASSERT_TRUE(page);
    TvelTileControl *tiles = page->velTileControl;
    ASSERT_EQ(QApplication::focusWidget(), tiles);
    const auto press = [](Qt::Key AKey) { QTest::keyClick(QApplication::focusWidget(), AKey); };

    // Before any key press no tile is framed; the first arrow key puts the frame on tile 0.
    press(Qt::Key_Left);
    EXPECT_EQ(Framed(tiles), 0);
    // The disabled "Farm settings" (form id 18) ignores Enter as it ignores the mouse.
    const QPoint farmSettings = tiles->GetTile(4)->TilePos();
    // Moves by grid position: Down until the focused row reaches the row of tile 4, then Right
    // until the column matches.
    while (tiles->FocusedTile().y() < farmSettings.y())
        press(Qt::Key_Down);
    while (tiles->FocusedTile().x() < farmSettings.x())
        press(Qt::Key_Right);
    ASSERT_EQ(Framed(tiles), 4);
    press(Qt::Key_Return);
    // Return on the disabled tile leaves only the menu page open and raises no message.
    EXPECT_EQ(TDIManager()->GetFormCount(), 1);
    EXPECT_EQ(MessageTexts(), QStringList());

    // Each pass moves up and left until the frame is back on the tile at grid position (0, 0).
    while (tiles->FocusedTile() != QPoint(0, 0)) {
        press(Qt::Key_Up);
        press(Qt::Key_Left);
    }
    // Tile 0 is form id 12, so Return opens it as the second tab.
    press(Qt::Key_Return);
    ASSERT_EQ(TDIManager()->GetFormCount(), 2);
    EXPECT_EQ(TDIManager()->IndexOfSourceId(12), 1);

    Tabs()->SetTabIndex(0);
    // Selecting the menu tab again hands the keyboard back to the tiles.
    EXPECT_EQ(QApplication::focusWidget(), tiles);
}

// The frame runs round the whole tile, outside the tile's white margin, over the grey of the
// page: on the product's dark-red tiles it must stand out from both, as thick as two pixels of
// the design.
TEST_F(ClientMenuTest, TheFocusFrameShowsOnTheProductTilesAt96And144Dpi)
{
    TfrmClientMenu *page = MenuPage();
    // The theme is set after the page exists, so the frame colours come from that theme.
    Form->velLookAndFeelController->SetTheme(u"TvelThemeQOR"_s);
    TvelTileControl *tiles = page->velTileControl;
    for (const int ppi : {96, 144}) {
        SCOPED_TRACE(ppi);
        // The fixed PPI source overrides the screen's value; ArrangeTiles and then ApplyTileBounds
        // recompute the tile geometry for it.
        tiles->SetPpiSource([ppi] { return ppi; });
        tiles->ArrangeTiles();
        tiles->ApplyTileBounds();
        QTest::keyClick(tiles, Qt::Key_Left);
        ASSERT_EQ(Framed(tiles), 0);
        // The image is sized to the control and filled black before render, so every pixel read
        // later was painted by the control.
        QImage image = PaintTest::MakeImage(tiles->width(), tiles->height(), clBlack, ppi);
        tiles->render(&image);

        // The design's two pixels scale with the PPI: 2 at 96 and MulDiv(2, 144, 96) = 3 at 144.
        const int thickness = MulDiv(2, ppi, 96);
        const QRect framed = tiles->GetTile(0)->geometry();
        const QRect plain = tiles->GetTile(1)->geometry();
        // Across the left and the top edge, from the page into the tile.
        const std::pair<QPoint, QPoint> edges[] = {{{framed.left(), framed.center().y()}, {1, 0}},
                                                   {{framed.center().x(), framed.top()}, {0, 1}}};
        for (const auto &[start, step] : edges) {
            // The ground is the pixel one step outside the tile, and the margin is the pixel just
            // past the frame's thickness.
            const TColor ground = PaintTest::PixelAt(image, start.x() - step.x(), start.y() - step.y());
            const QPoint beyond = start + step * thickness;
            const TColor margin = PaintTest::PixelAt(image, beyond.x(), beyond.y());
            for (int i = 0; i < thickness; ++i) {
                const QPoint at = start + step * i;
                const TColor frame = PaintTest::PixelAt(image, at.x(), at.y());
                // Every pixel across the frame's thickness must reach a ratio of 3 against both
                // neighbours.
                EXPECT_GE(Contrast(frame, ground), 3.0) << i;
                EXPECT_GE(Contrast(frame, margin), 3.0) << i;
            }
        }
        // A tile without the frame shows its margin there.
        EXPECT_EQ(PaintTest::PixelAt(image, plain.left(), plain.center().y()),
                  PaintTest::PixelAt(image, plain.left() + thickness, plain.center().y()));
    }
}

// A function opens as a tab once; its tile then selects that tab, looked up by form id, not by
// the tab's caption.
TEST_F(ClientMenuTest, ATileOpensItsFunctionOrSelectsTheTabWhereItIsOpen)
{
    TfrmClientMenu *page = MenuPage();
    TvelTileControl *tiles = page->velTileControl;
    // Tile 0 (form id 12) opens as tab 1 beside the menu page.
    QTest::mouseClick(tiles->GetTile(0), Qt::LeftButton);
    ASSERT_EQ(TDIManager()->GetFormCount(), 2);
    QWidget *upload = ActiveForm();
    EXPECT_EQ(TDIManager()->IndexOfSourceId(12), 1);

    Tabs()->SetTabIndex(0);
    QTest::mouseClick(tiles->GetTile(1), Qt::LeftButton);
    ASSERT_EQ(TDIManager()->GetFormCount(), 3);
    // Another function under the upload's caption does not stand in for it.
    TDIManager()->SetTabCaption(2, Tabs()->TabCaption(1));
    TDIManager()->SetTabCaption(1, u"Renamed"_s);

    Tabs()->SetTabIndex(0);
    // Clicking the tile again must select tab 1, holding the same form, without adding a tab.
    QTest::mouseClick(tiles->GetTile(0), Qt::LeftButton);
    EXPECT_EQ(TDIManager()->GetFormCount(), 3);
    EXPECT_EQ(Tabs()->TabIndex(), 1);
    EXPECT_EQ(ActiveForm(), upload);

    // A disabled tile does nothing.
    Tabs()->SetTabIndex(0);
    // Tile 4 is the disabled form id 18.
    QTest::mouseClick(tiles->GetTile(4), Qt::LeftButton);
    EXPECT_EQ(TDIManager()->GetFormCount(), 3);
    EXPECT_EQ(Tabs()->TabIndex(), 0);
    EXPECT_EQ(MessageTexts(), QStringList());
}

TEST_F(ClientMenuTest, ATileWithASubMenuOpensTheEntriesBelowIt)
{
    TfrmClientMenu *page = MenuPage();
    TvelTile *milk = page->velTileControl->GetTile(2);
    // Tile 2 is the milk-recording entry, the only one with a sub-menu.
    QMenu *menu = page->SubMenuOfTile(2);
    ASSERT_TRUE(menu);
    QStringList entries;
    QList<bool> enabled;
    for (QAction *action : menu->actions()) {
        entries.append(action->text());
        enabled.append(action->isEnabled());
    }
    EXPECT_EQ(entries, QStringList({u"Recordings"_s, u"Yield per cow"_s}));
    EXPECT_EQ(enabled, QList<bool>({true, false}));
    // The tile's popup is the very QMenu that the page returns for it.
    EXPECT_EQ(milk->Popupmenu(), menu);

    // Clicking the tile only shows the popup; no form opens.
    QTest::mouseClick(milk, Qt::LeftButton);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(TDIManager()->GetFormCount(), 1);
    // The first action opens the entry with form id 161 as tab 1 and selects it; the menu is
    // hidden afterwards so it does not stay open.
    menu->actions().constFirst()->trigger();
    menu->hide();
    EXPECT_EQ(TDIManager()->GetFormCount(), 2);
    EXPECT_EQ(TDIManager()->IndexOfSourceId(161), 1);
    EXPECT_EQ(Tabs()->TabIndex(), 1);
}

TEST_F(ClientMenuTest, WithoutTheRootEntryThePageHasNoTiles)
{
    NewMainForm();
    // The Upload entry is a sibling of the root entry, not its child, and the root has no
    // SubMenuItemList, so there is nothing to tile.
    LoadMenu(R"({"MainMenu":[{"ClassName":"TSOActionMenuItem","FormId":0,"Caption":"Menu","Enabled":true,
        "ClassFormName":"TfrmClientMenu"},{"ClassName":"TSOActionMenuItem","FormId":12,"Caption":"Upload","Enabled":true,
        "ClassFormName":"TfrmTestPage"}]})");
    Form->OpenMainMenu(false);
    auto *page = qobject_cast<TfrmClientMenu *>(TDIManager()->GetTDIForm(0).Form);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->velTileControl->TileCount(), 0);

    // The entries after login: the page's tiles are made once, when it opens.
    LoadMenu();
    EXPECT_EQ(page->velTileControl->TileCount(), 0);
    page->LoadMenu();
    // An explicit page->LoadMenu rebuilds from the default menu; here form id 19 is not hidden, so
    // there are six tiles instead of five.
    EXPECT_EQ(page->velTileControl->TileCount(), 6);
}

TEST_F(ClientMenuTest, AnEntryWhoseFormIsNotBuiltSaysSoAndOpensNoTab)
{
    NewMainForm();
    // The root holds two children: form id 21 names the form class TfrmClientGrazing, which is
    // expected not to exist, and form id 22 names TfrmTestPage.
    LoadMenu(R"({"MainMenu":[{"ClassName":"TSOActionMenuItem","FormId":0,"Caption":"Menu","Enabled":true,
        "ClassFormName":"TfrmClientMenu","SubMenuItemList":[{"ClassName":"TSOActionMenuItem","FormId":21,
        "Caption":"Grazing","Enabled":true,"ClassFormName":"TfrmClientGrazing"},{"ClassName":"TSOActionMenuItem",
        "FormId":22,"Caption":"Herd","Enabled":true,"ClassFormName":"TfrmTestPage"}]}]})");
    Form->OpenMainMenu(false);
    auto *page = qobject_cast<TfrmClientMenu *>(TDIManager()->GetTDIForm(0).Form);
    ASSERT_TRUE(page);
    QTest::mouseClick(page->velTileControl->GetTile(0), Qt::LeftButton);
    // The click yields exactly one exception message that names the missing class, and the menu
    // tab stays selected.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0].Kind, TMessageBoxKind::Exception);
    EXPECT_TRUE(Messages[0].Text.contains(u"TfrmClientGrazing"_s)) << Messages[0].Text.toStdString();
    EXPECT_EQ(TDIManager()->GetFormCount(), 1);
    EXPECT_EQ(Tabs()->TabIndex(), 0);

    // The second entry's class exists, so its tile opens a tab.
    QTest::mouseClick(page->velTileControl->GetTile(1), Qt::LeftButton);
    EXPECT_EQ(TDIManager()->GetFormCount(), 2);
}
