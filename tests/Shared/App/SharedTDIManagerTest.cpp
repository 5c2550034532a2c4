/*
 * Tests the tabbed-form manager as the main window uses it. Each test opens forms through menu
 * actions built with TActionSetup, then checks the tab captions and order, which form is active
 * and that only that form is shown. It also checks how closing is asked, deferred or refused, and
 * how a module's use count rises and falls with its forms. The fixture records every message and
 * answers it with OK, so nothing blocks. Flush stands in for the event loop wherever a close or
 * delete is deferred.
 */
#include "QtPrinters.h"
#include "Shared.ClientMenuManager.h"
#include "Shared.Dialogs.h"
#include "Shared.FormClassRegistry.h"
#include "Shared.ManagerContainer.h"
#include "Shared.ModuleManager.h"
#include "Shared.TDIManager.h"
#include "Shared.TDITabControl.h"
#include "TDITestForms.h"
#include "WhenModal.h"
#include "fClient.BaseEdit.h"
#include "velMenuActions.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// SetUp makes this file's folder the current one, and the tests then name the module only by
// ModuleName.
const QString ModuleFile = QStringLiteral(TEST_MODULE_FILE);
const QString ModuleName = u"TestModule.bpl"_s;

// A menu action as a test wants it: form id and caption, then what differs from a plain page.
struct TActionSetup
{
    // Defaults give a plain page: form id 1, caption "Page", class TTestPage, no package and every
    // flag off. Each setter returns *this so calls chain, as in
    // TActionSetup(5).Class(u"TfrmSubMenu"_s).Single().
    TActionSetup(int AFormID = 1, const QString &ACaption = u"Page"_s) : FormID(AFormID), Caption(ACaption) {}
    // The comma expression assigns first and then yields *this for the next chained call.
    TActionSetup &Class(const QString &AValue) { return ClassName = AValue, *this; }
    TActionSetup &Package(const QString &AValue) { return PackageFile = AValue, *this; }
    TActionSetup &Single() { return SingleInstance = true, *this; }
    TActionSetup &Exclusively() { return Exclusive = true, *this; }
    TActionSetup &KeepingOpen(bool AValue) { return KeepOpen = AValue, *this; }
    TActionSetup &Modally() { return Modal = true, *this; }

    int FormID;
    QString Caption;
    QString ClassName = u"TTestPage"_s;
    QString PackageFile;
    bool SingleInstance = false;
    bool Exclusive = false;
    bool KeepOpen = false;
    bool Modal = false;
};

// Deferred deletes and queued calls, as the event loop would run them.
void Flush()
{
    // Each round first delivers DeferredDelete events, which processEvents does not run outside a
    // nested loop, then queued calls. Three rounds let a delete or call posted by one round still
    // run before the test checks the result.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// A container with the three managers, the tab control on a shown window, the test pages
// registered and every message recorded (and answered OK).
class TDIManagerTest : public ::testing::Test
{
protected:
    // The TTestPage switches are static and some tests change them, so they are reset here before
    // each test.
    void SetUp() override
    {
        TDITestLog().clear();
        TTestPage::NextShow = true;
        TTestPage::NextThrow = false;
        FPreviousFolder = QDir::currentPath();
        QDir::setCurrent(QFileInfo(ModuleFile).absolutePath());
        // Every message is appended to Messages and answered mrOk at once, so a warning or error
        // never waits for a user.
        SetMessageAnswerer([this](const TMessageRequest &ARequest) {
            Messages.append(ARequest);
            return mrOk;
        });
        RegisterFormClass<TTestPage>();
        RegisterFormClass<TfrmSubMenu>();
        RegisterFormClass<TfrmBaseShared>();

        // All three managers must be registered before Build, and they are resolved only after it.
        CreateManagerContainer();
        ManagerContainer()->RegisterSingleton<TSharedModuleManager, ISharedModuleManager>();
        ManagerContainer()->RegisterSingleton<TSharedClientMenuManager, ISharedClientMenuManager>();
        ManagerContainer()->RegisterSingleton<TSharedTDIManager, ISharedTDIManager>();
        ManagerContainer()->Build();
        Manager = ResolveManager<ISharedTDIManager>();
        Modules = ResolveManager<ISharedModuleManager>();

        Window = new QWidget;
        Window->resize(640, 480);
        // The tab control is created on Window before it is shown; Tabs is fetched afterwards from
        // the manager.
        Manager->InitializeTabs(Window);
        Window->show();
        Tabs = Manager->GetTabControl();
    }

    void TearDown() override
    {
        // The fixture's own references are dropped first, so freeing the container is not left
        // with these extra owners.
        Manager.reset();
        Modules.reset();
        // As the main window does: the managers go first, then the window with the tabs.
        FreeManagerContainer();
        delete Window;
        // Deletes posted while freeing run here, before the form classes they may still use are
        // unregistered.
        Flush();
        UnRegisterFormClass<TTestPage>();
        UnRegisterFormClass<TfrmSubMenu>();
        UnRegisterFormClass<TfrmBaseShared>();
        SetMessageAnswerer({});
        QDir::setCurrent(FPreviousFolder);
    }

    // Each action is owned by Actions until the fixture is destroyed. The unique_ptr keeps the
    // object in place when the vector grows, so a returned pointer stays valid for the whole test.
    TvelMMAction *Action(const TActionSetup &ASetup)
    {
        auto action = std::make_unique<TvelMMAction>();
        action->SetFormID(ASetup.FormID);
        action->SetCaption(ASetup.Caption);
        action->SetClassFormName(ASetup.ClassName);
        action->SetPackageFile(ASetup.PackageFile);
        action->SetSingleInstance(ASetup.SingleInstance);
        action->SetExclusive(ASetup.Exclusive);
        action->SetKeepOpen(ASetup.KeepOpen);
        action->SetModal(ASetup.Modal);
        Actions.push_back(std::move(action));
        return Actions.back().get();
    }

    // The result is null when the manager returns null or a form that is not a TTestPage.
    TTestPage *Open(const TActionSetup &ASetup, bool AAddFirst = false)
    {
        return qobject_cast<TTestPage *>(Manager->OpenActionForm(Action(ASetup), AAddFirst));
    }

    // Opens one tab per caption, form ids 1, 2, ...
    std::vector<TTestPage *> OpenTabs(const QStringList &ACaptions)
    {
        std::vector<TTestPage *> pages;
        for (const QString &caption : ACaptions)
            pages.push_back(Open({static_cast<int>(pages.size()) + 1, caption}));
        return pages;
    }

    QStringList TabCaptions() const
    {
        QStringList captions;
        // Captions are read as the tab control shows them, with any '&' already doubled (see the
        // first test).
        for (int i = 0; i < Tabs->TabCount(); ++i)
            captions.append(Tabs->TabCaption(i));
        return captions;
    }

    // The tabs' forms that are not hidden; the active one only, when all is well.
    QList<QWidget *> ShownForms() const
    {
        QList<QWidget *> shown;
        // Only forms of the tabs count; each one's isHidden decides whether it is listed.
        for (int i = 0; i < Manager->GetFormCount(); ++i)
            if (!Manager->GetTDIForm(i).Form->isHidden())
                shown.append(Manager->GetTDIForm(i).Form);
        return shown;
    }

    // The match ignores case, because the registry reports the module in lower case. The result is
    // -1 when no loaded module has the name.
    int UseCount(const QString &AName) const
    {
        for (const TModule *module : Modules->GetModules())
            if (module->ModuleName().compare(AName, Qt::CaseInsensitive) == 0)
                return module->UseCount();
        return -1;
    }

    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const TMessageRequest &message : Messages)
            texts.append(message.Text);
        return texts;
    }

    std::shared_ptr<ISharedTDIManager> Manager;
    std::shared_ptr<ISharedModuleManager> Modules;
    QWidget *Window = nullptr;
    TTDITabControl *Tabs = nullptr;
    std::vector<std::unique_ptr<TvelMMAction>> Actions;
    QList<TMessageRequest> Messages;

private:
    QString FPreviousFolder;
};

} // namespace

// Each case opens one more form and checks the whole tab row. A '&' in a caption is doubled in the
// tab text, so "Milk & Co" shows as "Milk && Co" and "A&&B" as "A&&&&B". AddFirst puts "R&D" at
// index 0.
TEST_F(TDIManagerTest, OpenedFormsBecomeTabsWithTheirActionsCaptionsAndOrder)
{
    struct TCase
    {
        QString Caption;
        bool AddFirst;
        QStringList Tabs;
    };
    const TCase cases[] = {
        {u"Cows"_s, false, {u"Cows"_s}},
        {u"Milk & Co"_s, false, {u"Cows"_s, u"Milk && Co"_s}},
        {u"R&D"_s, true, {u"R&D"_s, u"Cows"_s, u"Milk && Co"_s}},
        {u"A&&B"_s, false, {u"R&D"_s, u"Cows"_s, u"Milk && Co"_s, u"A&&&&B"_s}},
    };
    // Pre-incremented, so the four forms get ids 11 to 14.
    int formID = 10;
    for (const TCase &c : cases) {
        TTestPage *page = Open({++formID, c.Caption}, c.AddFirst);
        ASSERT_NE(page, nullptr) << qPrintable(c.Caption);
        EXPECT_EQ(TabCaptions(), c.Tabs);
        EXPECT_EQ(Manager->GetActiveForm(), page);
        EXPECT_EQ(Manager->GetTDIForm(Tabs->TabIndex()).Form, page);
        EXPECT_EQ(ShownForms(), QList<QWidget *>{page});
        EXPECT_EQ(page->SourceId(), formID);
        EXPECT_EQ(page->MenuAction()->Caption(), c.Caption);
        EXPECT_EQ(page->parentWidget(), Tabs->PageArea());
        EXPECT_EQ(page->geometry(), Tabs->PageArea()->rect());
        EXPECT_EQ(page->AfterShows, 1);
    }
    // Id 12 is "Milk & Co", which moved from index 1 to 2 when "R&D" was put first.
    EXPECT_EQ(Manager->IndexOfSourceId(12), 2);
    EXPECT_EQ(Manager->IndexOfSourceId(99), -1);
    EXPECT_TRUE(Manager->IsFormClassOnScreen(u"TTestPage"_s));
    EXPECT_FALSE(Manager->IsFormClassOnScreen(u"TTestPag"_s));
    EXPECT_EQ(Manager->GetState(), msReady);
    // Four tabs give indexes 0 to 3, so index 4 is expected to throw.
    EXPECT_THROW(Manager->GetTDIForm(4), EvelListError);
    EXPECT_TRUE(Manager->HasOpenForms(true));
    int helpContext = -1;
    EXPECT_TRUE(Manager->GetActiveFormHelpContextId(helpContext));
    EXPECT_EQ(helpContext, 0);
}

// An open form is reused only when both actions are single instance and either the ids match (case
// 1) or the class is TfrmSubMenu (case 4). Plain TTestPage actions with different ids (case 3)
// open a new tab. On reuse the form takes over the second action and its id.
TEST_F(TDIManagerTest, ASingleInstanceFormThatIsOpenGetsItsTabBackAndNothingIsReturned)
{
    struct TCase
    {
        TActionSetup First;
        TActionSetup Second;
        bool Reused;
    };
    const TCase cases[] = {
        {TActionSetup(5).Single(), TActionSetup(5, u"Again"_s).Single(), true},
        {TActionSetup(5), TActionSetup(5, u"Again"_s), false},
        {TActionSetup(5).Single(), TActionSetup(6).Single(), false},
        {TActionSetup(5).Class(u"TfrmSubMenu"_s).Single(), TActionSetup(6).Class(u"TfrmSubMenu"_s).Single(), true},
    };
    for (const TCase &c : cases) {
        // Leaves no tabs from the previous case, so the counts below start from zero.
        Manager->CloseAllTabs(false, true, -1);
        TTestPage *first = Open(c.First);
        // A second tab becomes active, so an active first form afterwards proves the manager
        // switched back to it.
        Open(TActionSetup(9));
        TvelMMAction *second = Action(c.Second);
        QWidget *result = Manager->OpenActionForm(second);
        if (c.Reused) {
            EXPECT_EQ(result, nullptr);
            EXPECT_EQ(Manager->GetTabCount(), 2);
            EXPECT_EQ(Manager->GetActiveForm(), first);
            EXPECT_EQ(first->MenuAction(), second);
            EXPECT_EQ(first->SourceId(), c.Second.FormID);
        } else {
            EXPECT_NE(result, nullptr);
            EXPECT_EQ(Manager->GetTabCount(), 3);
        }
    }
}

// Opening an exclusive form depends on the tabs that may be closed. With no callback, a warning is
// shown and nothing opens. If the callback refuses, nothing opens; if it agrees, the other tabs
// close first. A tab that keeps open is never asked about and stays beside the exclusive one.
TEST_F(TDIManagerTest, AnExclusiveFormOpensOnlyWhenTheClosableTabsMayGo)
{
    enum TAsk { NoCallback, Refuse, Agree };
    struct TCase
    {
        bool OpenKeepsOpen;
        TAsk Ask;
        QStringList Tabs;
        QStringList Messages;
    };
    const TCase cases[] = {
        {false, NoCallback, {u"Open"_s}, {u"Close all open screens."_s}},
        {false, Refuse, {u"Open"_s}, {}},
        {false, Agree, {u"Exclusive"_s}, {}},
        {true, NoCallback, {u"Open"_s, u"Exclusive"_s}, {}},
    };
    for (const TCase &c : cases) {
        Manager->CloseAllTabs(false, true, -1);
        Messages.clear();
        int asked = 0;
        // The lambda counts each question and agrees only in the Agree case; NoCallback installs
        // an empty callback.
        Manager->SetOnAskCloseOpenScreens(c.Ask == NoCallback ? TOnAskCloseOpenScreens() : [&asked, &c] {
            ++asked;
            return c.Ask == Agree;
        });
        Open(TActionSetup(1, u"Open"_s).KeepingOpen(c.OpenKeepsOpen));
        Open(TActionSetup(2, u"Exclusive"_s).Exclusively());
        EXPECT_EQ(TabCaptions(), c.Tabs);
        EXPECT_EQ(MessageTexts(), c.Messages);
        EXPECT_EQ(asked, c.Ask != NoCallback && !c.OpenKeepsOpen ? 1 : 0);
        if (!c.Messages.isEmpty()) {
            EXPECT_EQ(Messages[0].DlgType, mtWarning);
            EXPECT_EQ(Messages[0].Buttons, QList<TMsgDlgBtn>{mbOK});
        }
        // In every case, including a refusal, the tab bar is expected to be enabled again
        // afterwards.
        EXPECT_TRUE(Tabs->TabBar()->isEnabled());
    }
}

// With tab 2 active, the other tabs are asked from last to first: 4, 3, 1, 0. A tab that keeps
// open (case 2, tab 1) is skipped and stays. The first refusal (case 3, tab 3) stops the loop, so
// only tab 4 is gone and the call returns false.
TEST_F(TDIManagerTest, CloseAllOtherTabsKeepsTheActiveOneAndStopsAtARefusal)
{
    struct TCase
    {
        int KeepOpen;
        int Refuses;
        bool Result;
        QStringList Asked;
        QStringList Left;
    };
    const TCase cases[] = {
        {-1, -1, true, {u"close 4"_s, u"close 3"_s, u"close 1"_s, u"close 0"_s}, {u"2"_s}},
        {1, -1, true, {u"close 4"_s, u"close 3"_s, u"close 0"_s}, {u"1"_s, u"2"_s}},
        {-1, 3, false, {u"close 4"_s, u"close 3"_s}, {u"0"_s, u"1"_s, u"2"_s, u"3"_s}},
    };
    for (const TCase &c : cases) {
        Manager->CloseAllTabs(false, true, -1);
        std::vector<TTestPage *> pages;
        for (int i = 0; i < 5; ++i)
            pages.push_back(Open(TActionSetup(i + 1, QString::number(i)).KeepingOpen(i == c.KeepOpen)));
        if (c.Refuses >= 0)
            pages[c.Refuses]->AllowClose = false;
        ASSERT_TRUE(Tabs->SetTabIndex(2));
        // The log is cleared here, so only this call's close questions are compared.
        TDITestLog().clear();
        EXPECT_EQ(Manager->CloseAllTabs(true, false, 2), c.Result);
        EXPECT_EQ(TDITestLog().filter(u"close"_s), c.Asked);
        EXPECT_EQ(TabCaptions(), c.Left);
        EXPECT_EQ(ShownForms(), QList<QWidget *>{Manager->GetActiveForm()});
    }

    // The same through the tabs' context menu, on the tab that was right-clicked.
    Manager->CloseAllTabs(false, true, -1);
    OpenTabs({u"a"_s, u"b"_s, u"c"_s});
    // The right click lands on tab "b" while "c", the last one opened, is active. "Close all other
    // tabs" then keeps "b", the clicked tab, not the active one.
    QTest::mouseClick(Tabs->TabBar(), Qt::RightButton, {}, Tabs->TabBar()->tabRect(1).center());
    // The popup menu and its actions are read through the concrete class, not the interface.
    auto *manager = dynamic_cast<TSharedTDIManager *>(Manager.get());
    ASSERT_TRUE(manager->GetTabPopupMenu()->isVisible());
    const QList<QAction *> items = manager->GetTabPopupActions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), u"Close tab"_s);
    EXPECT_EQ(items[1]->text(), u"Close all tabs"_s);
    EXPECT_EQ(items[2]->text(), u"Close all other tabs"_s);
    items[2]->trigger();
    EXPECT_EQ(TabCaptions(), QStringList{u"b"_s});
}

// A form's own close() is only a request: all three tabs remain until Flush delivers it. Once
// delivered, it closes the tab of the form that asked, unless that form keeps open or is busy. In
// case 3 a tab is inserted at index 0 before delivery, and "a" still goes although its index has
// moved.
TEST_F(TDIManagerTest, AFormsOwnCloseRequestClosesItsOwnTabWhenItIsHandled)
{
    struct TCase
    {
        int Asking;
        bool KeepOpen;
        bool Busy;
        bool AddFirstBeforeDelivery;
        QStringList Left;
    };
    const TCase cases[] = {
        {0, false, false, false, {u"b"_s, u"c"_s}},          {1, false, false, false, {u"a"_s, u"c"_s}},
        {0, false, false, true, {u"new"_s, u"b"_s, u"c"_s}}, {0, true, false, false, {u"a"_s, u"b"_s, u"c"_s}},
        {0, false, true, false, {u"a"_s, u"b"_s, u"c"_s}},
    };
    for (const TCase &c : cases) {
        Manager->CloseAllTabs(false, true, -1);
        Flush();
        std::vector<TTestPage *> pages = OpenTabs({u"a"_s, u"b"_s, u"c"_s});
        pages[c.Asking]->MenuAction()->SetKeepOpen(c.KeepOpen);
        pages[c.Asking]->SetFormIsBusy(c.Busy);
        TTestPage *active = pages[2];

        pages[c.Asking]->close();
        EXPECT_EQ(Manager->GetTabCount(), 3);
        if (c.AddFirstBeforeDelivery) {
            // The new tab at index 0 becomes active, and "c" moves to index 3. SetTabIndex(3)
            // makes "c" active again, so pages[2] is still the expected active form.
            active = Open({7, u"new"_s}, true);
            ASSERT_TRUE(Tabs->SetTabIndex(3));
            active = pages[2];
        }
        Flush();
        EXPECT_EQ(TabCaptions(), c.Left);
        EXPECT_EQ(Manager->GetActiveForm(), active);
        EXPECT_EQ(ShownForms(), QList<QWidget *>{active});
        // Ends the busy state so this page does not stay busy into the next case.
        if (c.Busy)
            pages[c.Asking]->SetFormIsBusy(false);
    }
}

// Four inputs try to move off tab 2: a click on tab 0, the Left key, a wheel step and a direct
// SetTabIndex(1). While changing is disabled, nothing moves and nothing is logged. Once enabled,
// the same input moves left, and the log holds exactly "changing" then "changed".
TEST_F(TDIManagerTest, TheTabsChangeOnlyWhenChangingIsAllowedAndTellTheListenersInOrder)
{
    TTabChangeListener listener;
    std::vector<TTestPage *> pages = OpenTabs({u"a"_s, u"b"_s, u"c"_s});
    QTabBar *bar = Tabs->TabBar();
    const std::pair<const char *, std::function<void()>> inputs[] = {
        {"click", [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center()); }},
        {"key", [&] { QTest::keyClick(bar, Qt::Key_Left); }},
        {"wheel",
         [&] {
             // A wheel step of +120 at (5, 5), a point inside the tab bar.
             QWheelEvent wheel(QPointF(5, 5), bar->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, 120), Qt::NoButton, {},
                               Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(bar, &wheel);
         }},
        {"code", [&] { Tabs->SetTabIndex(1); }},
    };
    for (const auto &[name, input] : inputs) {
        ASSERT_TRUE(Tabs->SetTabIndex(2));
        Manager->DisableTabChange();
        TDITestLog().clear();
        input();
        EXPECT_EQ(Tabs->TabIndex(), 2) << name;
        EXPECT_TRUE(TDITestLog().isEmpty()) << name;
        EXPECT_EQ(ShownForms(), QList<QWidget *>{pages[2]}) << name;

        Manager->EnableTabChange();
        input();
        EXPECT_LT(Tabs->TabIndex(), 2) << name;
        EXPECT_EQ(TDITestLog(), (QStringList{u"changing"_s, u"changed"_s})) << name;
        EXPECT_EQ(ShownForms(), QList<QWidget *>{Manager->GetActiveForm()}) << name;
    }
}

// CloseActiveTab(true) only schedules the close, so the count stays 2 until Flush. With KeepOpen
// set, neither form of the call closes the tab and both return false.
TEST_F(TDIManagerTest, TheActiveTabClosesAtOnceOrDeferredUnlessItKeepsOpen)
{
    std::vector<TTestPage *> pages = OpenTabs({u"a"_s, u"b"_s});
    EXPECT_TRUE(Manager->CloseActiveTab(true));
    EXPECT_EQ(Manager->GetTabCount(), 2);
    Flush();
    EXPECT_EQ(TabCaptions(), QStringList{u"a"_s});

    pages[0]->MenuAction()->SetKeepOpen(true);
    EXPECT_FALSE(Manager->CloseActiveTab(false));
    EXPECT_FALSE(Manager->CloseActiveTab(true));
    Flush();
    EXPECT_EQ(Manager->GetTabCount(), 1);

    // The close button of the active tab closes it deferred.
    pages[0]->MenuAction()->SetKeepOpen(false);
    // The close button closes the tab deferred, like CloseActiveTab(true). After the last tab is
    // gone, the window is expected to be hidden.
    QAbstractButton *closeButton = Tabs->CloseButton();
    ASSERT_TRUE(closeButton->isVisible());
    QTest::mouseClick(closeButton, Qt::LeftButton);
    EXPECT_EQ(Manager->GetTabCount(), 1);
    Flush();
    EXPECT_EQ(Manager->GetTabCount(), 0);
    EXPECT_FALSE(Window->isVisible());
}

// CloseForm is expected to return false in three cases: the form refuses, the form was already
// closed, or there is no form.
TEST_F(TDIManagerTest, CloseFormAnswersWhatTheTabAnswered)
{
    std::vector<TTestPage *> pages = OpenTabs({u"a"_s, u"b"_s});
    pages[0]->AllowClose = false;
    EXPECT_FALSE(Manager->CloseForm(pages[0]));
    EXPECT_TRUE(Manager->CloseForm(pages[1]));
    EXPECT_FALSE(Manager->CloseForm(pages[1]));
    EXPECT_FALSE(Manager->CloseForm(nullptr));
    EXPECT_EQ(TabCaptions(), QStringList{u"a"_s});
    EXPECT_TRUE(Manager->CloseAllTabs(false, true, -1));
    EXPECT_EQ(Manager->GetTabCount(), 0);
}

// Each failure returns null and shows only the listed message, or none when the page declines to
// show. After Flush the module's use count is back to 0, with no tab, no leftover widget and an
// enabled tab bar.
TEST_F(TDIManagerTest, AFormThatFailsToOpenIsFreedAndItsModuleReleased)
{
    struct TCase
    {
        QString ClassName;
        bool Show;
        bool Throw;
        QStringList Messages;
    };
    const TCase cases[] = {
        {u"TfrmMissing"_s, true, false, {u"Class TfrmMissing not found"_s}},
        {u"TTestPage"_s, true, true, {u"After create failed"_s}},
        {u"TTestPage"_s, false, false, {}},
        {u"TfrmBaseShared"_s, true, false, {u"TfrmBaseShared cannot be shown as a tab"_s}},
    };
    for (const TCase &c : cases) {
        Messages.clear();
        TTestPage::NextShow = c.Show;
        TTestPage::NextThrow = c.Throw;
        // The widget count is taken before each attempt, to check that a failed form leaves no
        // widget behind once deletes have run.
        const int widgets = QApplication::allWidgets().size();
        EXPECT_EQ(Open(TActionSetup().Class(c.ClassName).Package(ModuleName)), nullptr) << qPrintable(c.ClassName);
        Flush();
        EXPECT_EQ(MessageTexts(), c.Messages);
        EXPECT_EQ(UseCount(ModuleName), 0);
        EXPECT_EQ(Manager->GetTabCount(), 0);
        EXPECT_EQ(QApplication::allWidgets().size(), widgets);
        EXPECT_TRUE(Tabs->TabBar()->isEnabled());
    }

    Messages.clear();
    TTestPage::NextShow = true;
    TTestPage::NextThrow = false;
    // A missing package gives a single error message that names it.
    EXPECT_EQ(Open(TActionSetup().Package(u"Nothere.bpl"_s)), nullptr);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0].Text, u"Package \"Nothere.bpl\" not found!"_s);
    EXPECT_EQ(Messages[0].DlgType, mtError);

    Messages.clear();
    // An unknown form id gives the same message from both the tabbed and the modal call.
    EXPECT_EQ(Manager->OpenFormByID(99), nullptr);
    EXPECT_FALSE(Manager->OpenFormByIDModal(99));
    EXPECT_EQ(MessageTexts(), (QStringList{u"FormID 99 not found !!"_s, u"FormID 99 not found !!"_s}));
}

// Closing a busy page removes its tab at once, but the form only hides and still holds its module.
// Once idle, it is deleted on the next Flush and the use count drops to 0. QPointer shows the
// deletion.
TEST_F(TDIManagerTest, ABusyPageLosesItsTabAtOnceAndGoesWithItsModuleWhenIdle)
{
    QPointer<TTestPage> page = Open(TActionSetup().Package(ModuleName));
    ASSERT_TRUE(page);
    page->SetFormIsBusy(true);
    EXPECT_TRUE(Manager->CloseActiveTab(false));
    Flush();
    EXPECT_EQ(Manager->GetTabCount(), 0);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isHidden());
    EXPECT_EQ(UseCount(ModuleName), 1);

    page->SetFormIsBusy(false);
    Flush();
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(UseCount(ModuleName), 0);
}

TEST_F(TDIManagerTest, TheModulesFormsOpenAsTabsAndModally)
{
    // A form from the module opened as a tab holds one use of the module.
    QPointer<QWidget> page =
        Manager->OpenActionForm(Action(TActionSetup(3).Class(u"TfrmTestModulePage"_s).Package(ModuleName)));
    ASSERT_TRUE(page);
    EXPECT_EQ(FormClassName(page), u"TfrmTestModulePage"_s);
    EXPECT_EQ(TFormClassRegistry::Instance().ModuleOf(u"TfrmTestModulePage"_s), u"testmodule.bpl"_s);
    EXPECT_EQ(UseCount(ModuleName), 1);
    // The changed flag set here on the tab page is expected to be cleared once the modal forms
    // below have run.
    dynamic_cast<IBaseShared *>(page.data())->SetDataHasChanged(true);

    struct TCase
    {
        QString ClassName;
        std::function<void(QWidget *)> Answer;
        bool Result;
    };
    // Closing the window and Cancel both answer false. Save and SetModalResult(mrOk) both answer
    // true.
    const TCase cases[] = {
        {u"TfrmTestModuleEdit"_s, [](QWidget *AModal) { AModal->close(); }, false},
        {u"TfrmTestModuleEdit"_s,
         [](QWidget *AModal) { QTest::mouseClick(AModal->findChild<QPushButton *>(u"btnSave"_s), Qt::LeftButton); },
         true},
        {u"TfrmTestModuleEdit"_s,
         [](QWidget *AModal) { QTest::mouseClick(AModal->findChild<QPushButton *>(u"btnCancel"_s), Qt::LeftButton); },
         false},
        {u"TfrmTestModulePage"_s, [](QWidget *AModal) { AModal->findChild<TfrmBaseShared *>()->SetModalResult(mrOk); },
         true},
        {u"TfrmTestModulePage"_s, [](QWidget *AModal) { AModal->close(); }, false},
    };
    for (const TCase &c : cases) {
        TvelMMAction *action = Action(TActionSetup(4).Class(c.ClassName).Package(ModuleName).Modally());
        QPointer<QWidget> modal;
        // The callback gets the modal window while it runs; it is kept in a QPointer to check that
        // the window is deleted after Flush.
        WhenModal([&](QWidget *AModal) {
            modal = AModal;
            c.Answer(AModal);
        });
        EXPECT_EQ(Manager->OpenActionFormModal(action), c.Result) << qPrintable(c.ClassName);
        Flush();
        EXPECT_TRUE(modal.isNull());
        // The count stays 1 after each modal, because the tab page still uses the module.
        EXPECT_EQ(UseCount(ModuleName), 1);
    }
    auto *shared = dynamic_cast<IBaseShared *>(page.data());
    EXPECT_FALSE(shared->GetDataHasChanged());

    // A modal action opened as a form returns nothing and leaves the tabs as they were.
    WhenModal([](QWidget *AModal) { AModal->close(); });
    EXPECT_EQ(
        Manager->OpenActionForm(Action(TActionSetup(4).Class(u"TfrmTestModuleEdit"_s).Package(ModuleName).Modally())),
        nullptr);
    EXPECT_EQ(Manager->GetTabCount(), 1);

    EXPECT_TRUE(Manager->CloseForm(page));
    Flush();
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(UseCount(ModuleName), 0);
    // The module stays loaded even at zero uses.
    EXPECT_TRUE(Modules->IsModuleLoaded(ModuleName));
}

// A thousand rounds of opening and closing one module page must leave the widget count unchanged.
// The "Menu" tab stays open throughout, so the tab control never empties and one tab remains at
// the end.
TEST_F(TDIManagerTest, OpeningAndClosingAThousandTimesLeavesTheWidgetsAsTheyWere)
{
    TvelMMAction *action = Action(TActionSetup(3).Class(u"TfrmTestModulePage"_s).Package(ModuleName));
    OpenTabs({u"Menu"_s});
    // The first opening loads the module; the count starts after it.
    Manager->CloseForm(Manager->OpenActionForm(action));
    Flush();
    const int widgets = QApplication::allWidgets().size();
    for (int i = 0; i < 1000; ++i) {
        QWidget *page = Manager->OpenActionForm(action);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(Manager->CloseForm(page));
        Flush();
    }
    EXPECT_EQ(QApplication::allWidgets().size(), widgets);
    EXPECT_EQ(UseCount(ModuleName), 0);
    EXPECT_EQ(Manager->GetTabCount(), 1);
}
