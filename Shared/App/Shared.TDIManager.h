#pragma once

#include "Shared.TDIManager.Intf.h"

#include "Shared.TDITabControl.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QPointer>

#include <memory>

class ISharedModuleManager;
class ISharedClientMenuManager;

// The tabbed-document manager: opens the forms of menu actions as tabs of its tab control or
// modally, after the module manager loaded the action's module, and releases the module after
// the form is gone. A tab's form is destroyed when its tab is removed (once it is no longer busy)
// and its module released only after that. The module and menu managers are resolved from the
// global container at each use. Inherits the interface virtually, so a descendant that adds a
// derived interface keeps one implementation of it. Main thread only.
class TSharedTDIManager : public virtual ISharedTDIManager
{
public:
    TSharedTDIManager();
    ~TSharedTDIManager() override;
    TSharedTDIManager(const TSharedTDIManager &) = delete;
    TSharedTDIManager &operator=(const TSharedTDIManager &) = delete;

    using ISharedTDIManager::OpenActionForm;
    using ISharedTDIManager::OpenActionFormModal;
    using ISharedTDIManager::OpenFormByID;
    using ISharedTDIManager::OpenFormByIDModal;

    TOnAskCloseOpenScreens GetOnAskCloseOpenScreens() const override { return FOnAskCloseOpenScreens; }
    void SetOnAskCloseOpenScreens(const TOnAskCloseOpenScreens &Value) override { FOnAskCloseOpenScreens = Value; }
    int GetFormCount() const override { return static_cast<int>(FTDIFormList.size()); }
    QWidget *GetActiveForm() const override;
    TTDIForm GetTDIForm(int Index) const override;
    TTDIManagerState GetState() const override { return FTDIManagerState; }
    TTDITabControl *GetTabControl() const override;

    QWidget *OpenFormByID(int FormID, const TFormOpenParam &Param, TPreset *Preset, bool AddFirst) override;
    QWidget *OpenActionForm(TvelMMAction *Action, const TFormOpenParam &Param, TPreset *Preset, bool AddFirst) override;
    bool OpenActionFormModal(TvelMMAction *Action, const TFormOpenParam &Param, TPreset *Preset, bool Flag) override;
    bool OpenFormByIDModal(int FormID, const TFormOpenParam &Param, TPreset *Preset, bool Flag) override;

    void UpdateTabVisibility(bool Flag1, bool Flag2) override;
    bool HasOpenForms(bool ExceptHomeForm) override;
    QWidget *FindFormBySourceId(int SourceId, bool SelectTab) override;
    QWidget *FindFormByClassName(const QString &ClassName, bool SelectTab) override;
    bool IsFormClassOnScreen(const QString &ClassName) const override;
    bool GetActiveFormHelpContextId(int &HelpContextId) const override;
    bool CloseActiveTab(bool Deferred) override;
    bool CloseForm(QWidget *Form) override;
    bool CloseFormDeferred(QWidget *Form) override;
    bool CloseAllTabs(bool SkipKeepOpen, bool Force, int ExceptIndex) override;
    void SetTabCaption(int TabIndex, const QString &Caption) override;
    int IndexOfSourceId(int SourceId) const override;
    void AfterInitialize() override;
    int GetTabCount() const override;
    void DisableTabChange() override { FAllowTabChange = false; }
    void EnableTabChange() override { FAllowTabChange = true; }
    void InitializeTabs(QWidget *Container) override;

    // The tabs' context menu and its three items.
    QMenu *GetTabPopupMenu() const { return FTabControlPopupMenu; }
    QList<QAction *> GetTabPopupActions() const;

protected:
    // Hooks for descendants; empty here.
    virtual void BeforeOpenActionForm() {}
    virtual void BeforeOpenActionFormModal() {}
    virtual void BeforeLoadModule(TvelMMAction *) {}
    virtual void BeforeShowModal(TvelMMAction *) {}
    virtual void BeforeAddFormTab(TvelMMAction *) {}
    virtual void AfterModalFormClosed(TvelMMAction *) {}
    virtual void AfterOpenActionForm() {}
    virtual void AfterCloseTab() {}
    virtual void EndCloseTab() {}
    virtual void BeginCloseTab() {}
    virtual void ActiveFormChanged(QWidget *) {}
    // True without an active tab, else unless the active form's action keeps open.
    virtual bool CanCloseActiveTab();
    virtual bool IsHomeForm(int) { return false; }

    bool CloseFormTab(int Index, bool Force);
    int IndexOfForm(const QWidget *Form) const;

private:
    class TStateGuard;

    std::shared_ptr<ISharedModuleManager> SharedModuleManager() const;
    std::shared_ptr<ISharedClientMenuManager> SharedMenuManager() const;

    // The menu manager's action of the form id; "FormID %d not found !!" when it has none.
    TvelMMAction *FindActionOfFormID(int FormID) const;
    bool ConfirmExclusiveOpen(TvelMMAction *Action);
    bool HasClosableForms() const;
    // A form of the action's class; when that fails the module is released and the error raised.
    QWidget *CreateActionForm(TvelMMAction *Action);
    // Frees a form that failed to open and releases its module.
    void FailOpen(QWidget *Form, const QString &PackageFile);
    // Runs a form in its own dialog loop; the form is freed and its module released afterwards.
    bool RunModal(TvelMMAction *Action, QWidget *Form, const TFormOpenParam &Param, TPreset *Preset,
                  bool MenuActionFirst);
    void RefreshActiveFormData();
    bool AddFormTab(QWidget *Form, bool AddFirst);
    bool RemoveFormTab(int Index, bool Force);
    // Destroys a form from the event loop once it is idle; its module is released after it.
    void ReleaseForm(QWidget *Form, const QString &PackageFile);
    void PostCloseForm(QWidget *Form);
    bool TabKeepsOpen(int Index) const;
    void EnableTabControl(bool Value);

    void TabControlChanging(bool &AllowChange);
    void TabControlChange();
    void TabControlCanClose(int Index, bool &CanClose);
    void TabControlMouseUp(Qt::MouseButton Button, const QPoint &Pos);
    void TabPopupMenuPopup();
    void NotifyTabChanging();
    void NotifyTabChanged();
    void NotifyChange(bool Changing);

    // Stands for the manager's own window: the context of its queued calls, which go with it.
    std::unique_ptr<QObject> FTDIHandle;
    QList<TTDIForm> FTDIFormList;
    TTDIManagerState FTDIManagerState = msReady;
    QPointer<TTDITabControl> FTabControl;
    QPointer<QMenu> FTabControlPopupMenu;
    QPointer<QAction> FCloseTabMenuItem;
    QPointer<QWidget> FTabControlContainer;
    bool FAllowTabChange = true;
    bool FDrawCaptionIcon = false;
    TOnAskCloseOpenScreens FOnAskCloseOpenScreens;
};
