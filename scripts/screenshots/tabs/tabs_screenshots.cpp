// Shows the tab host with several pages, its context menu, a busy page, a page run modally and
// the base forms, and saves each as a PNG in the folder given on the command line.

#include "Shared.FormClassRegistry.h"
#include "Shared.ManagerContainer.h"
#include "Shared.TDITabControl.h"
#include "fClient.Base.Main.h"
#include "fClient.Base.h"
#include "fClient.BaseEdit.h"
#include "uClient.MenuManager.h"
#include "uClient.ModuleManager.h"
#include "uClient.TDIManager.h"
#include "velMenuActions.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

// Folder that Save writes into; main sets it from the first argument, or a fixed path, before the
// first picture is taken.
QString OutputFolder;

void Save(QWidget *AWidget, const QString &AName)
{
    // Pending layout and paint events are run first so the grab shows the widget's latest state.
    // The file is AName plus ".png" inside OutputFolder, and the result of save is not checked.
    QCoreApplication::processEvents();
    AWidget->grab().save(QDir(OutputFolder).filePath(AName + QStringLiteral(".png")));
}

// A page with a line of text, so the pages can be told apart.
class TfrmScreenshotPage : public TfrmClientBase
{
    Q_OBJECT
public:
    // The label sits alone at the top left and stays empty until AfterCreate fills it.
    explicit TfrmScreenshotPage(QWidget *AParent = nullptr) : TfrmClientBase(AParent)
    {
        auto *layout = new QVBoxLayout(this);
        FLabel = new QLabel(this);
        FLabel->setStyleSheet(QStringLiteral("color: white; font-size: 18px"));
        layout->addWidget(FLabel, 0, Qt::AlignTop | Qt::AlignLeft);
    }
    // The base class runs first; the label then shows the action's caption and whatever SourceId
    // returns.
    void AfterCreate(bool &AShow) override
    {
        TfrmClientBase::AfterCreate(AShow);
        FLabel->setText(QStringLiteral("Page of \"%1\" (form id %2)").arg(MenuAction()->Caption()).arg(SourceId()));
    }

private:
    QLabel *FLabel;
};

// A window of 1008 by 729 whose whole area is the plain widget PageControl. main hands PageControl
// to InitializeTDIManager, so the tabs live inside it.
class TfrmScreenshotMain : public TfrmBaseMain
{
    Q_OBJECT
public:
    TfrmScreenshotMain()
    {
        setWindowTitle(QStringLiteral("Client App"));
        resize(1008, 729);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        PageControl = new QWidget(this);
        layout->addWidget(PageControl);
    }
    QWidget *PageControl;
};

// Owns every action that Action makes for the whole run, so the raw pointers passed to
// OpenActionForm stay valid until the program ends.
std::vector<std::unique_ptr<TvelMMAction>> Actions;

// Every action names TfrmScreenshotPage as its form class, which main registers, so each tab
// opened through it is a screenshot page. AModal goes straight to SetModal.
TvelMMAction *Action(int AFormID, const QString &ACaption, bool AModal = false)
{
    auto action = std::make_unique<TvelMMAction>();
    action->SetFormID(AFormID);
    action->SetCaption(ACaption);
    action->SetClassFormName(QStringLiteral("TfrmScreenshotPage"));
    action->SetModal(AModal);
    Actions.push_back(std::move(action));
    return Actions.back().get();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallyhaul"));
    OutputFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/tabs-screenshots");
    QDir().mkpath(OutputFolder);

    // Managers are registered before Build, and TDIManager() is only asked for after Build and
    // InitializeTDIManager.
    CreateManagerContainer();
    RegisterMenuManager(*ManagerContainer());
    RegisterTDIManager(*ManagerContainer());
    RegisterModuleManager(*ManagerContainer());
    ManagerContainer()->Build();
    RegisterFormClass<TfrmScreenshotPage>();

    auto *main = new TfrmScreenshotMain;
    InitializeTDIManager(main->PageControl);
    main->show();
    const std::shared_ptr<ITDIManager> tdi = TDIManager();
    // Four tabs with form ids 0, 12, 13 and 14. SetTabIndex(2) then selects the third, "Milk &
    // Co", before the first two pictures.
    tdi->OpenActionForm(Action(0, QStringLiteral("Menu")));
    tdi->OpenActionForm(Action(12, QStringLiteral("Upload robot file")));
    tdi->OpenActionForm(Action(13, QStringLiteral("Milk & Co")));
    tdi->OpenActionForm(Action(14, QStringLiteral("Rack numbers")));
    tdi->GetTabControl()->SetTabIndex(2);
    Save(main, QStringLiteral("tabs-main"));
    Save(tdi->GetTabControl(), QStringLiteral("tabs-control"));

    // The context menu of the second tab, over the window.
    QTabBar *bar = tdi->GetTabControl()->TabBar();
    const QRect tab = bar->tabRect(1);
    // A right-button release at the centre of tab 1's rectangle. The popup it opens is then looked
    // up by object name among the window's children.
    tdi->GetTabControl()->OnMouseUp(Qt::RightButton, tab.center());
    auto *menu = main->findChild<QMenu *>(QStringLiteral("TDITabPopupMenu"));
    QCoreApplication::processEvents();
    Save(menu, QStringLiteral("tabs-menu"));
    menu->hide();

    // A busy page.
    auto *busy = qobject_cast<TfrmClientBase *>(tdi->GetActiveForm());
    busy->SetBusyText(QStringLiteral("Uploading robot file"));
    busy->SetFormIsBusy(true);
    // Forty steps leave the overall progress bar partly filled; the size of one step is the bar's
    // own.
    for (int i = 0; i < 40; ++i)
        busy->pbProgressOverall->Step();
    Save(main, QStringLiteral("tabs-busy"));
    busy->SetFormIsBusy(false);

    // A page run modally, grabbed while its dialog runs.
    QTimer::singleShot(0, [] {
        QWidget *modal = QApplication::activeModalWidget();
        Save(modal, QStringLiteral("tabs-modal"));
        modal->close();
    });
    tdi->OpenActionForm(Action(15, QStringLiteral("Settings"), true));

    // Taken twice, once at the form's own size and once narrowed to 305 by 337, after one "Racks"
    // tab has been added to pcBase.
    TfrmBaseEdit edit;
    edit.setWindowTitle(QStringLiteral("Edit rack numbers"));
    edit.pcBase->addTab(new QWidget, QStringLiteral("Racks"));
    edit.show();
    Save(&edit, QStringLiteral("tabs-baseedit"));
    edit.resize(305, 337);
    Save(&edit, QStringLiteral("tabs-baseedit-narrow"));
    edit.hide();

    TfrmBaseShared shared;
    shared.show();
    Save(&shared, QStringLiteral("tabs-baseshared"));

    // Closing every tab hides the page control again.
    tdi->CloseAllTabs(false, true, -1);
    Save(main, QStringLiteral("tabs-empty"));

    // The managers are freed before the window they were attached to is deleted.
    FreeManagerContainer();
    delete main;
    return 0;
}

#include "tabs_screenshots.moc"
