/*
 * Turns menu actions into forms, shown either as pages of a tab control or as modal dialogs, and
 * keeps FTDIFormList in step with the tabs so that list index i is tab i. Opening loads the
 * action's module through the module manager, creates the form by class name from the form class
 * registry, hands it the action, parameter and preset, then adds a tab. Closing removes the tab
 * and its list entry, closes the form and frees it later; the module use is released once the form
 * is destroyed. TStateGuard marks open and close operations so the tab-change handlers can tell
 * them apart, and listeners hear of tab changes through ITDIManagerChangeNotification.
 * InitializeTabs must run before any tab is used.
 */
#include "Shared.TDIManager.h"

#include "Shared.Base.Form.h"
#include "Shared.Base.Utils.h"
#include "Shared.ClientMenuManager.Intf.h"
#include "Shared.Dialogs.h"
#include "Shared.EventGuard.h"
#include "Shared.FormClassRegistry.h"
#include "Shared.ManagerContainer.h"
#include "Shared.ModuleManager.Intf.h"
#include "Shared.TDITabControl.h"
#include "fClient.Base.h"
#include "velMenuActions.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QVBoxLayout>

namespace {

ITDIForm *TDIFormOf(QWidget *AForm)
{
    return dynamic_cast<ITDIForm *>(AForm);
}

TvelMMAction *ActionOf(QWidget *AForm)
{
    ITDIForm *tdiForm = TDIFormOf(AForm);
    return tdiForm ? tdiForm->GetMenuAction() : nullptr;
}

// A form without an action has nothing that keeps it open.
bool KeepsOpen(QWidget *AForm)
{
    const TvelMMAction *action = ActionOf(AForm);
    return action && action->KeepOpen();
}

QString PackageFileOf(QWidget *AForm)
{
    const TvelMMAction *action = ActionOf(AForm);
    return action ? action->PackageFile() : QString();
}

void SetFormParam(QWidget *AForm, const TFormOpenParam &AParam)
{
    // Does nothing for a form that does not offer IFormOpenParam, so a parameter can be passed to
    // any action.
    if (auto *target = dynamic_cast<IFormOpenParam *>(AForm))
        target->SetFormOpenParam(AParam);
}

void SetFormPreset(QWidget *AForm, TPreset *APreset)
{
    // A null preset is never applied, even to a form that offers IPresetData.
    if (!APreset)
        return;
    if (auto *target = dynamic_cast<IPresetData *>(AForm))
        target->ApplyPreset(APreset);
}

bool WantsHelpButton(QWidget *AForm)
{
    // A help button is wanted only for a form with a non-zero help context.
    auto *baseShared = dynamic_cast<IBaseShared *>(AForm);
    return baseShared && baseShared->GetHelpContextId() != 0;
}

// The localisation runtime's message dialog, for the load errors and the exclusive-open refusal.
void ShowRuntimeMessage(const QString &AText, TMsgDlgType AType)
{
    // The caption is the translated "Error" for mtError and the translated "Warning" for any other
    // type.
    const QString caption = TranslateDefault(AType == mtError ? QStringLiteral("Error") : QStringLiteral("Warning"));
    ShowPlainMessage(caption, AText, AType, {mbOK});
}

// The standard message box with the error icon.
void ShowStandardError(const QString &AText)
{
    ShowPlainMessage(QApplication::applicationName(), AText, mtError, {mbOK});
}

// Forms are the windows and the frame's forms placed in other widgets.
bool IsForm(const QWidget *AWidget)
{
    return AWidget->isWindow() || qobject_cast<const TfrmBaseShared *>(AWidget);
}

// Releases a use of a module; at shutdown the module manager may already be gone with its container.
void ReleaseModule(const QString &APackageFile)
{
    // An empty package file was never counted by LoadModule, so skipping it keeps the uses
    // balanced.
    if (APackageFile.isEmpty() || !ManagerContainer())
        return;
    ResolveManager<ISharedModuleManager>()->UnloadModule(APackageFile);
}

// Runs its work when it goes out of scope.
template <class TWork> class TScopeExit
{
public:
    explicit TScopeExit(TWork AWork) : FWork(std::move(AWork)) {}
    // Also runs while an exception unwinds; the open methods rely on this to re-enable the tabs.
    ~TScopeExit() { FWork(); }
    TScopeExit(const TScopeExit &) = delete;
    TScopeExit &operator=(const TScopeExit &) = delete;

private:
    TWork FWork;
};

} // namespace

// The state and the tab control's update bracket of one tab operation, restored on every way out.
class TSharedTDIManager::TStateGuard
{
public:
    // Sets the state and opens the tab control's update bracket. The destructor closes the bracket
    // and always returns to msReady, not to the state it replaced.
    TStateGuard(TSharedTDIManager &AManager, TTDIManagerState AState) : FManager(AManager)
    {
        FManager.FTDIManagerState = AState;
        if (FManager.FTabControl)
            FManager.FTabControl->BeginUpdate();
    }
    ~TStateGuard()
    {
        if (FManager.FTabControl)
            FManager.FTabControl->EndUpdate();
        FManager.FTDIManagerState = msReady;
    }
    TStateGuard(const TStateGuard &) = delete;
    TStateGuard &operator=(const TStateGuard &) = delete;

private:
    TSharedTDIManager &FManager;
};

// FTDIHandle is the context object of every queued call and connection made here, so destroying
// the manager drops those pending calls together with their captured this.
TSharedTDIManager::TSharedTDIManager() : FTDIHandle(std::make_unique<QObject>()) {}

TSharedTDIManager::~TSharedTDIManager()
{
    // The tab control lives on with its container; it must not call a manager that is gone.
    if (FTabControl) {
        FTabControl->OnChanging = nullptr;
        FTabControl->OnChange = nullptr;
        FTabControl->OnCanClose = nullptr;
        FTabControl->OnMouseUp = nullptr;
    }
}

std::shared_ptr<ISharedModuleManager> TSharedTDIManager::SharedModuleManager() const
{
    return ResolveManager<ISharedModuleManager>();
}

std::shared_ptr<ISharedClientMenuManager> TSharedTDIManager::SharedMenuManager() const
{
    return ResolveManager<ISharedClientMenuManager>();
}

void TSharedTDIManager::InitializeTabs(QWidget *Container)
{
    FDrawCaptionIcon = true;
    FTabControlContainer = Container;

    FTabControl = new TTDITabControl(Container);
    FTabControl->setObjectName(QStringLiteral("TDITabControl"));
    if (Container) {
        // A container without a layout gets a margin-free vertical one, so the tab control fills
        // it.
        if (!Container->layout()) {
            auto *layout = new QVBoxLayout(Container);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        Container->layout()->addWidget(FTabControl);
    }
    FTabControl->SetCloseButtonMode(cbmActiveTab);
    FTabControl->OnChanging = [this](bool &AllowChange) { TabControlChanging(AllowChange); };
    FTabControl->OnChange = [this] { TabControlChange(); };
    FTabControl->OnCanClose = [this](int Index, bool &CanClose) { TabControlCanClose(Index, CanClose); };
    FTabControl->OnMouseUp = [this](Qt::MouseButton Button, const QPoint &Pos) { TabControlMouseUp(Button, Pos); };

    FTabControlPopupMenu = new QMenu(FTabControl);
    FTabControlPopupMenu->setObjectName(QStringLiteral("TDITabPopupMenu"));
    QObject::connect(FTabControlPopupMenu, &QMenu::aboutToShow, FTDIHandle.get(),
                     [this] { RunGuarded([this] { TabPopupMenuPopup(); }); });
    const auto addItem = [this](const QString &Caption, std::function<void()> Handler) {
        QAction *item = FTabControlPopupMenu->addAction(TranslateDefault(Caption));
        QObject::connect(item, &QAction::triggered, FTDIHandle.get(), [Handler] { RunGuarded(Handler); });
        return item;
    };
    // "Close tab" acts on the current tab, which TabControlMouseUp has just made the right-clicked
    // one. CloseFormTab itself does not check KeepOpen, so TabPopupMenuPopup disables this item
    // for keep-open tabs.
    FCloseTabMenuItem =
        addItem(QStringLiteral("Close tab"), [this] { CloseFormTab(GetTabControl()->TabIndex(), false); });
    addItem(QStringLiteral("Close all tabs"), [this] { CloseAllTabs(true, false, -1); });
    // Both close-all items skip keep-open tabs; this one also spares the current tab by its index.
    addItem(QStringLiteral("Close all other tabs"), [this] { CloseAllTabs(true, false, GetTabControl()->TabIndex()); });

    FAllowTabChange = true;
    FTDIManagerState = msReady;
    FTDIFormList.clear();
}

QList<QAction *> TSharedTDIManager::GetTabPopupActions() const
{
    return FTabControlPopupMenu ? FTabControlPopupMenu->actions() : QList<QAction *>();
}

TTDITabControl *TSharedTDIManager::GetTabControl() const
{
    return FTabControl.data();
}

int TSharedTDIManager::GetTabCount() const
{
    return FTabControl ? FTabControl->TabCount() : 0;
}

QWidget *TSharedTDIManager::GetActiveForm() const
{
    const int index = FTabControl ? FTabControl->TabIndex() : -1;
    return index >= 0 && index < FTDIFormList.size() ? FTDIFormList[index].Form : nullptr;
}

TTDIForm TSharedTDIManager::GetTDIForm(int Index) const
{
    if (Index < 0 || Index >= FTDIFormList.size())
        RaiseListIndexError(Index);
    return FTDIFormList[Index];
}

int TSharedTDIManager::IndexOfForm(const QWidget *Form) const
{
    if (!Form)
        return -1;
    for (int i = 0; i < FTDIFormList.size(); ++i)
        if (FTDIFormList[i].Form == Form)
            return i;
    return -1;
}

TvelMMAction *TSharedTDIManager::FindActionOfFormID(int FormID) const
{
    TvelMMAction *action = nullptr;
    // The not-found message appears only when RunGuarded reports true and no action was found;
    // when it reports false, nothing more is shown and the result is null.
    if (RunGuarded([&] { SharedMenuManager()->FindAction(FormID, action); }) && !action)
        ShowStandardError(QStringLiteral("FormID %1 not found !!").arg(FormID));
    return action;
}

QWidget *TSharedTDIManager::OpenFormByID(int FormID, const TFormOpenParam &Param, TPreset *Preset, bool AddFirst)
{
    TvelMMAction *action = FindActionOfFormID(FormID);
    return action ? OpenActionForm(action, Param, Preset, AddFirst) : nullptr;
}

bool TSharedTDIManager::OpenFormByIDModal(int FormID, const TFormOpenParam &Param, TPreset *Preset, bool Flag)
{
    TvelMMAction *action = FindActionOfFormID(FormID);
    return action && OpenActionFormModal(action, Param, Preset, Flag);
}

QWidget *TSharedTDIManager::OpenActionForm(TvelMMAction *Action, const TFormOpenParam &Param, TPreset *Preset,
                                           bool AddFirst)
{
    if (!Action)
        return nullptr;
    QWidget *result = nullptr;
    RunGuarded([&] {
        BeforeOpenActionForm();
        // Held as a guarded pointer because the exclusive-open step may close every tab and free
        // that form.
        const QPointer<QWidget> previousForm = GetActiveForm();
        if (!ConfirmExclusiveOpen(Action))
            return;

        if (Action->SingleInstance()) {
            // A single-instance submenu is matched by class, any other action by its form id. A
            // match is selected and gets the new parameter, preset and action instead of a new
            // form being created, and the result stays null.
            QWidget *found = Action->ClassFormName() == QLatin1String("TfrmSubMenu")
                                 ? FindFormByClassName(QStringLiteral("TfrmSubMenu"), true)
                                 : FindFormBySourceId(Action->FormID(), true);
            if (found) {
                SetFormParam(found, Param);
                SetFormPreset(found, Preset);
                if (ITDIForm *tdiForm = TDIFormOf(found)) {
                    if (tdiForm->GetMenuAction() != Action)
                        tdiForm->SetMenuAction(Action);
                    tdiForm->SetSourceId(Action->FormID());
                }
                return;
            }
        }

        // The tabs take input again on every way out.
        const TScopeExit enableAgain([this] { EnableTabControl(true); });
        // The tab bar stays disabled while the module loads and the form is built, so the user
        // cannot switch tabs meanwhile.
        EnableTabControl(false);
        BeforeLoadModule(Action);
        const QString packageFile = Action->PackageFile();
        const std::shared_ptr<ISharedModuleManager> modules = SharedModuleManager();
        // LoadModule answers true for an empty package file, so actions without a module go
        // straight to form creation.
        if (!modules->LoadModule(packageFile)) {
            ShowRuntimeMessage(modules->GetLastErrorStr(), mtError);
            return;
        }
        QWidget *form = CreateActionForm(Action);
        if (!form)
            return;

        if (Action->Modal()) {
            // Watched, so AfterModalFormClosed receives null if the action is destroyed during the
            // modal run.
            const QPointer<TvelMMAction> action = Action;
            RunModal(Action, form, Param, Preset, true);
            AfterModalFormClosed(action);
            return;
        }

        ITDIForm *tdiForm = TDIFormOf(form);
        // AfterCreate may clear show, in which case the form is discarded below.
        bool show = true;
        try {
            if (tdiForm) {
                tdiForm->SetMenuAction(Action);
                tdiForm->SetSourceId(Action->FormID());
            }
            SetFormParam(form, Param);
            SetFormPreset(form, Preset);
            if (tdiForm)
                tdiForm->AfterCreate(show);
            // Without the interface (or without tabs) a form gets no tab and could never be reached
            // or closed.
            if (show && (!tdiForm || !FTabControl))
                throw EInvalidCast(QStringLiteral("%1 cannot be shown as a tab").arg(FormClassName(form)));
        } catch (...) {
            // The failed form is freed and its module use released before the exception goes on to
            // RunGuarded.
            FailOpen(form, packageFile);
            throw;
        }

        if (show) {
            if (auto *previous = qobject_cast<TfrmBaseShared *>(previousForm.data()))
                previous->FormDeactivate();
            // Reparented into the page area so the form lives inside the tab control.
            form->setParent(FTabControl->PageArea());
            if (FTabControlContainer)
                FTabControlContainer->show();
            BeforeAddFormTab(Action);
            EnableTabControl(true);
            AddFormTab(form, AddFirst);
            form->show();
            if (QWidget *focus = form->focusWidget())
                focus->setFocus();
            else
                form->setFocus();
            result = form;
            // tdiForm is non-null here, because a shown form without it threw above.
            tdiForm->AfterShow();
        } else {
            // A form that chose not to show is freed at once and its module use released; the
            // result stays null.
            delete form;
            ReleaseModule(packageFile);
        }
        EnableTabControl(true);
        AfterOpenActionForm();
    });
    return result;
}

bool TSharedTDIManager::OpenActionFormModal(TvelMMAction *Action, const TFormOpenParam &Param, TPreset *Preset, bool)
{
    if (!Action)
        return false;
    bool result = false;
    // Watched, so AfterModalFormClosed sees null if the action is destroyed while the dialog runs.
    const QPointer<TvelMMAction> action = Action;
    RunGuarded([&] {
        if (!ConfirmExclusiveOpen(Action))
            return;
        BeforeOpenActionFormModal();
        // Created after the exclusive check, so AfterModalFormClosed follows
        // BeforeOpenActionFormModal on every way out, a load failure included.
        const TScopeExit closed([this, &action] {
            EnableTabControl(true);
            RunGuarded([&] { AfterModalFormClosed(action); });
        });
        EnableTabControl(false);
        BeforeLoadModule(Action);
        const std::shared_ptr<ISharedModuleManager> modules = SharedModuleManager();
        if (!modules->LoadModule(Action->PackageFile())) {
            ShowRuntimeMessage(modules->GetLastErrorStr(), mtError);
            return;
        }
        if (QWidget *form = CreateActionForm(Action))
            result = RunModal(Action, form, Param, Preset, false);
    });
    return result;
}

QWidget *TSharedTDIManager::CreateActionForm(TvelMMAction *Action)
{
    const QString packageFile = Action->PackageFile();
    try {
        // A throw from creation releases the module use, since no form took it over, and then
        // propagates.
        return TFormClassRegistry::Instance().CreateForm(Action->ClassFormName());
    } catch (...) {
        FailOpen(nullptr, packageFile);
        throw;
    }
}

void TSharedTDIManager::FailOpen(QWidget *Form, const QString &PackageFile)
{
    delete Form;
    ReleaseModule(PackageFile);
}

bool TSharedTDIManager::RunModal(TvelMMAction *Action, QWidget *Form, const TFormOpenParam &Param, TPreset *Preset,
                                 bool MenuActionFirst)
{
    const QString packageFile = Action->PackageFile();
    // Watched because the dialog may free the form itself; ReleaseForm then only queues the module
    // release.
    const QPointer<QWidget> form = Form;
    bool result = false;
    try {
        if (ITDIForm *tdiForm = TDIFormOf(Form)) {
            // The two callers differ only in the order of these setters: the modal branch of
            // OpenActionForm sets the action first, while OpenActionFormModal sets the source id
            // first.
            if (MenuActionFirst) {
                tdiForm->SetMenuAction(Action);
                tdiForm->SetSourceId(Action->FormID());
            } else {
                tdiForm->SetSourceId(Action->FormID());
                tdiForm->SetMenuAction(Action);
            }
        }
        // Read before the parameter and preset are applied.
        const bool helpButton = WantsHelpButton(Form);
        SetFormParam(Form, Param);
        SetFormPreset(Form, Preset);
        bool show = true;
        if (ITDIForm *tdiForm = TDIFormOf(Form))
            tdiForm->AfterCreate(show);
        if (show) {
            BeforeShowModal(Action);
            // Only an mrOk close counts; it also refreshes the tab form behind the dialog when
            // that form marked its data as changed.
            result = ShowFormModal(Form, helpButton) == mrOk;
            if (result)
                RefreshActiveFormData();
        }
    } catch (...) {
        // The exception is reported and not rethrown, so the form and its module use are still
        // released below.
        ShowCurrentException();
    }
    ReleaseForm(form, packageFile);
    return result;
}

void TSharedTDIManager::RefreshActiveFormData()
{
    auto *baseShared = dynamic_cast<IBaseShared *>(GetActiveForm());
    // The flag is cleared before RefreshData, so a refresh that marks the data as changed again
    // keeps that mark.
    if (baseShared && baseShared->GetDataHasChanged()) {
        baseShared->SetDataHasChanged(false);
        baseShared->RefreshData();
    }
}

bool TSharedTDIManager::ConfirmExclusiveOpen(TvelMMAction *Action)
{
    // Only an exclusive action needs confirming, and only while at least one tab does not keep
    // open.
    if (!Action->Exclusive() || !HasClosableForms())
        return true;
    if (FOnAskCloseOpenScreens) {
        if (!FOnAskCloseOpenScreens())
            return false;
        // After a yes, all tabs are closed without forcing, keep-open ones included; whether they
        // all closed does not change the answer.
        CloseAllTabs(false, false, -1);
        return true;
    }
    // Without a handler the open is refused with a warning, and the tabs are re-enabled.
    ShowRuntimeMessage(QStringLiteral("Close all open screens."), mtWarning);
    EnableTabControl(true);
    return false;
}

bool TSharedTDIManager::HasClosableForms() const
{
    for (const TTDIForm &entry : FTDIFormList)
        if (!KeepsOpen(entry.Form))
            return true;
    return false;
}

bool TSharedTDIManager::AddFormTab(QWidget *Form, bool AddFirst)
{
    ITDIForm *tdiForm = TDIFormOf(Form);
    // A form without ITDIForm, or a manager without tabs, gets no tab.
    if (!tdiForm || !FTabControl)
        return false;
    {
        TStateGuard state(*this, msOpeningForm);
        const TvelMMAction *action = tdiForm->GetMenuAction();
        // The caption is the action's caption, or else the form's window title.
        QString caption = action ? action->Caption() : Form->windowTitle();
        if (AddFirst) {
            FTDIFormList.insert(0, TTDIForm{Form, 0});
            FTabControl->InsertTab(0, caption);
            FTabControl->SetTabIndex(0);
        } else {
            FTDIFormList.append(TTDIForm{Form, 0});
            // Only an appended caption has its ampersands doubled, so "A & B" shows literally
            // rather than as a mnemonic; a caption inserted first is used as is.
            FTabControl->InsertTab(FTabControl->TabCount(), caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
            FTabControl->SetTabIndex(FTabControl->TabCount() - 1);
        }
    }
    // Runs after the guard has ended, so the new form is activated with the state back at msReady.
    TabControlChange();
    return true;
}

bool TSharedTDIManager::CloseFormTab(int Index, bool Force)
{
    // The index must be valid for both the tab control and the list.
    if (Index < 0 || Index >= GetTabCount() || Index >= FTDIFormList.size())
        return false;
    bool result = false;
    try {
        BeginCloseTab();
        const QPointer<QWidget> form = FTDIFormList[Index].Form;
        // Read before removal, because the package file is reached through the form's action.
        const QString packageFile = PackageFileOf(form);
        if (RemoveFormTab(Index, Force)) {
            // The container hides when the last tab goes.
            if (FTabControlContainer)
                FTabControlContainer->setVisible(!FTDIFormList.isEmpty());
            AfterCloseTab();
            // ReleaseForm gets null if closing already freed the form, and then only queues the
            // module release.
            ReleaseForm(form, packageFile);
            result = true;
        }
    } catch (...) {
        ShowCurrentException();
    }
    // EndCloseTab pairs with BeginCloseTab whether the close went through, was refused or threw.
    EndCloseTab();
    if (!FTDIFormList.isEmpty())
        TabControlChange();
    return result;
}

bool TSharedTDIManager::RemoveFormTab(int Index, bool Force)
{
    TStateGuard state(*this, msClosingForm);
    QWidget *form = FTDIFormList[Index].Form;
    ITDIForm *tdiForm = TDIFormOf(form);
    // Force skips the form's BeforeClose veto; a form without ITDIForm cannot veto.
    if (!Force && tdiForm && !tdiForm->BeforeClose())
        return false;
    FTabControl->DeleteTab(Index);
    // Off the list first: the form's close handling then sees a form without a tab.
    FTDIFormList.removeAt(Index);
    const QPointer<QWidget> guard = form;
    // close() may free the form, hence the guarded pointer.
    form->close();
    // A refused close (a busy page) still loses its tab.
    if (guard)
        guard->hide();
    return true;
}

void TSharedTDIManager::ReleaseForm(QWidget *Form, const QString &PackageFile)
{
    if (!Form) {
        // The form freed itself; its module can go now, from the event loop like any other.
        QMetaObject::invokeMethod(
            FTDIHandle.get(), [PackageFile] { RunGuarded([&] { ReleaseModule(PackageFile); }); }, Qt::QueuedConnection);
        return;
    }
    if (!PackageFile.isEmpty()) {
        // Queued: the form's own destructor is still on the stack when it is destroyed, and its
        // code may live in that module.
        QObject::connect(
            Form, &QObject::destroyed, FTDIHandle.get(),
            [PackageFile] { RunGuarded([&] { ReleaseModule(PackageFile); }); }, Qt::QueuedConnection);
    }
    // A TfrmClientBase is released when idle; any other form is deleted from the event loop.
    if (auto *clientForm = qobject_cast<TfrmClientBase *>(Form))
        clientForm->ReleaseWhenIdle();
    else
        Form->deleteLater();
}

bool TSharedTDIManager::TabKeepsOpen(int Index) const
{
    return KeepsOpen(FTDIFormList[Index].Form);
}

bool TSharedTDIManager::CanCloseActiveTab()
{
    QWidget *form = GetActiveForm();
    // With no active form there is nothing that keeps open, so the answer is true.
    return !form || !KeepsOpen(form);
}

bool TSharedTDIManager::CloseActiveTab(bool Deferred)
{
    if (!CanCloseActiveTab())
        return false;
    if (!Deferred)
        return CloseFormTab(FTabControl ? FTabControl->TabIndex() : -1, false);
    // Deferred closing answers true at once; the close itself may still be refused later.
    PostCloseForm(GetActiveForm());
    return true;
}

bool TSharedTDIManager::CloseForm(QWidget *Form)
{
    const int index = IndexOfForm(Form);
    return index >= 0 && CloseFormTab(index, false);
}

bool TSharedTDIManager::CloseFormDeferred(QWidget *Form)
{
    const int index = IndexOfForm(Form);
    // Refused at once for a form with no tab or with a keep-open tab.
    if (index < 0 || TabKeepsOpen(index))
        return false;
    PostCloseForm(Form);
    return true;
}

void TSharedTDIManager::PostCloseForm(QWidget *Form)
{
    // The request names the form, not its index: tabs may come and go before it is handled.
    QMetaObject::invokeMethod(
        FTDIHandle.get(),
        [this, form = QPointer<QWidget>(Form)] {
            RunGuarded([&] {
                // Checked again when the call runs: a freed form gives -1 through the guarded
                // pointer, and nothing is closed.
                const int index = IndexOfForm(form);
                if (index >= 0 && !TabKeepsOpen(index))
                    CloseFormTab(index, false);
            });
        },
        Qt::QueuedConnection);
}

bool TSharedTDIManager::CloseAllTabs(bool SkipKeepOpen, bool Force, int ExceptIndex)
{
    bool result = true;
    // Runs from the last tab down, so closing tab i leaves the indices still to visit unchanged.
    // With four tabs and ExceptIndex 1, tabs 3, 2 and 0 are closed, and ExceptIndex still names
    // the same tab.
    for (int i = GetTabCount() - 1; i >= 0; --i) {
        // Skips tab indices that have no list entry.
        if (i >= FTDIFormList.size())
            continue;
        QWidget *form = FTDIFormList[i].Form;
        const bool candidate = !(SkipKeepOpen && TDIFormOf(form) && KeepsOpen(form));
        if (candidate && i != ExceptIndex) {
            result = CloseFormTab(i, Force);
            // The first refusal stops the loop and becomes the answer; with no candidates at all
            // the answer is true.
            if (!result)
                break;
        }
    }
    return result;
}

void TSharedTDIManager::SetTabCaption(int TabIndex, const QString &Caption)
{
    if (TabIndex >= 0 && TabIndex < GetTabCount())
        FTabControl->SetTabCaption(TabIndex, Caption);
}

int TSharedTDIManager::IndexOfSourceId(int SourceId) const
{
    for (int i = 0; i < FTDIFormList.size(); ++i) {
        // The first form in list order wins; forms without ITDIForm never match.
        ITDIForm *tdiForm = TDIFormOf(FTDIFormList[i].Form);
        if (tdiForm && tdiForm->GetSourceId() == SourceId)
            return i;
    }
    return -1;
}

QWidget *TSharedTDIManager::FindFormBySourceId(int SourceId, bool SelectTab)
{
    const int index = IndexOfSourceId(SourceId);
    if (index < 0)
        return nullptr;
    QWidget *form = FTDIFormList[index].Form;
    // Selecting a tab assumes the tab control exists, which holds whenever the list has entries,
    // since only AddFormTab adds them.
    if (SelectTab)
        FTabControl->SetTabIndex(index);
    return form;
}

QWidget *TSharedTDIManager::FindFormByClassName(const QString &ClassName, bool SelectTab)
{
    for (int i = 0; i < FTDIFormList.size(); ++i) {
        QWidget *form = FTDIFormList[i].Form;
        if (FormClassName(form) == ClassName) {
            if (SelectTab)
                FTabControl->SetTabIndex(i);
            return form;
        }
    }
    return nullptr;
}

bool TSharedTDIManager::IsFormClassOnScreen(const QString &ClassName) const
{
    // All widgets of the application are searched, hidden ones included, so a form that exists but
    // is not shown still counts.
    const QWidgetList widgets = QApplication::allWidgets();
    for (const QWidget *widget : widgets)
        if (IsForm(widget) && FormClassName(widget) == ClassName)
            return true;
    return false;
}

bool TSharedTDIManager::GetActiveFormHelpContextId(int &HelpContextId) const
{
    // Zero is the answer whenever no active form offers IBaseShared.
    HelpContextId = 0;
    auto *baseShared = dynamic_cast<IBaseShared *>(GetActiveForm());
    if (!baseShared)
        return false;
    HelpContextId = baseShared->GetHelpContextId();
    return true;
}

bool TSharedTDIManager::HasOpenForms(bool ExceptHomeForm)
{
    if (FTDIFormList.isEmpty())
        return false;
    // Any open form counts unless home forms are excepted and only one form is open. That form
    // counts only when it is not the home form, judged by its action's form id or else its source
    // id.
    if (!ExceptHomeForm || FTDIFormList.size() > 1)
        return true;
    ITDIForm *tdiForm = TDIFormOf(FTDIFormList.first().Form);
    // A lone form without ITDIForm counts as no open form.
    if (!tdiForm)
        return false;
    const TvelMMAction *action = tdiForm->GetMenuAction();
    return !IsHomeForm(action ? action->FormID() : tdiForm->GetSourceId());
}

void TSharedTDIManager::UpdateTabVisibility(bool, bool) {}

void TSharedTDIManager::AfterInitialize() {}

void TSharedTDIManager::EnableTabControl(bool Value)
{
    // Only the tab bar is disabled; the pages stay usable.
    if (FTabControl)
        FTabControl->TabBar()->setEnabled(Value);
}

void TSharedTDIManager::TabControlChanging(bool &AllowChange)
{
    // A refused change leaves the current form untouched and sends no notification.
    AllowChange = FAllowTabChange;
    if (!AllowChange)
        return;
    NotifyTabChanging();
    QWidget *form = GetActiveForm();
    // While a tab is being closed, the outgoing form is left to RemoveFormTab instead of being
    // deactivated and hidden here.
    if (form && FTDIManagerState != msClosingForm) {
        if (auto *baseForm = qobject_cast<TfrmBaseShared *>(form))
            baseForm->FormDeactivate();
        form->hide();
    }
}

void TSharedTDIManager::TabControlChange()
{
    QWidget *form = GetActiveForm();
    if (!form)
        return;
    form->raise();
    ActiveFormChanged(form);
    RefreshActiveFormData();
    if (auto *baseForm = qobject_cast<TfrmBaseShared *>(form))
        baseForm->FormActivate();
    NotifyTabChanged();
    form->show();
}

void TSharedTDIManager::TabControlCanClose(int, bool &CanClose)
{
    // The tab control never closes a tab itself; the close button queues a deferred close of the
    // active tab, which keep-open tabs refuse.
    CanClose = false;
    CloseActiveTab(true);
}

void TSharedTDIManager::TabControlMouseUp(Qt::MouseButton Button, const QPoint &Pos)
{
    if (Button != Qt::RightButton || !FTabControl || !FTabControlPopupMenu)
        return;
    const int index = FTabControl->IndexOfTabAt(Pos);
    // The menu acts on the active tab, so it opens only for a tab that could become active.
    if (index < 0 || !FTabControl->SetTabIndex(index))
        return;
    // The menu pops up at the clicked tab's top-left corner, in screen coordinates.
    FTabControlPopupMenu->popup(FTabControl->TabBar()->mapToGlobal(FTabControl->TabRect(index).topLeft()));
}

void TSharedTDIManager::TabPopupMenuPopup()
{
    // The close item is enabled only for a tab that does not keep open.
    if (FCloseTabMenuItem)
        FCloseTabMenuItem->setEnabled(CanCloseActiveTab());
}

void TSharedTDIManager::NotifyTabChanging()
{
    NotifyChange(true);
}

void TSharedTDIManager::NotifyTabChanged()
{
    NotifyChange(false);
}

void TSharedTDIManager::NotifyChange(bool Changing)
{
    // The windows, then the tab pages; then the objects that forms hold (their data modules).
    QList<QPointer<QObject>> forms;
    // Guarded pointers let a listener free another target during the notification; freed targets
    // cast to null and are skipped.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        forms.append(window);
    for (const TTDIForm &entry : std::as_const(FTDIFormList))
        forms.append(entry.Form);

    QList<QPointer<QObject>> targets = forms;
    // Only non-widget children are added, and only one level deep; child widgets are not asked.
    for (const QPointer<QObject> &form : std::as_const(forms))
        if (form)
            for (QObject *child : form->children())
                if (!child->isWidgetType())
                    targets.append(child);

    for (const QPointer<QObject> &target : std::as_const(targets)) {
        auto *listener = dynamic_cast<ITDIManagerChangeNotification *>(target.data());
        if (!listener)
            continue;
        if (Changing)
            listener->TabChanging();
        else
            listener->TabChanged();
    }
}
