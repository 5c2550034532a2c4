#pragma once

#include "Shared.Types.h"

#include <QString>
#include <QVariant>

#include <functional>

class QWidget;
class TvelMMAction;
class TTDITabControl;
class TPreset;

// May all open screens be closed? Asked before an exclusive form opens.
using TOnAskCloseOpenScreens = std::function<bool()>;

// One entry of the manager's form list; entry i belongs to tab i.
struct TTDIForm
{
    QWidget *Form = nullptr;
    int ImageIndex = 0;
};

// The value an open call hands to a form that offers IFormOpenParam; its own type keeps the
// overloads with and without it apart.
struct TFormOpenParam
{
    QVariant Value;
};

class IFormOpenParam
{
public:
    virtual ~IFormOpenParam() = default;
    virtual void SetFormOpenParam(const TFormOpenParam &Param) = 0;
};

// Offered by any form or object that wants to hear of tab changes (the main window).
class ITDIManagerChangeNotification
{
public:
    virtual ~ITDIManagerChangeNotification() = default;
    virtual void TabChanging() = 0;
    virtual void TabChanged() = 0;
};

// Turns menu actions into open forms: a tab page of its tab control, or a modal dialog. Main
// thread only.
class ISharedTDIManager
{
public:
    virtual ~ISharedTDIManager() = default;

    virtual TOnAskCloseOpenScreens GetOnAskCloseOpenScreens() const = 0;
    virtual void SetOnAskCloseOpenScreens(const TOnAskCloseOpenScreens &Value) = 0;
    virtual int GetFormCount() const = 0;
    // The form of the active tab; null without tabs.
    virtual QWidget *GetActiveForm() const = 0;
    // Raises EvelListError for an index outside the list.
    virtual TTDIForm GetTDIForm(int Index) const = 0;
    virtual TTDIManagerState GetState() const = 0;
    virtual TTDITabControl *GetTabControl() const = 0;

    // Finds the action by form id and opens it; "FormID %d not found !!" when there is none.
    virtual QWidget *OpenFormByID(int FormID, const TFormOpenParam &Param, TPreset *Preset, bool AddFirst) = 0;
    QWidget *OpenFormByID(int FormID, bool AddFirst = false)
    {
        return OpenFormByID(FormID, TFormOpenParam(), nullptr, AddFirst);
    }
    QWidget *OpenFormByID(int FormID, const TFormOpenParam &Param, bool AddFirst = false)
    {
        return OpenFormByID(FormID, Param, nullptr, AddFirst);
    }
    QWidget *OpenFormByID(int FormID, TPreset *Preset, bool AddFirst = false)
    {
        return OpenFormByID(FormID, TFormOpenParam(), Preset, AddFirst);
    }

    // Opens the action's form as a tab (or modally when the action is modal). The result is the
    // new tab's form; null on every other way (a reused single-instance form, a modal run, a
    // refusal or a failure).
    virtual QWidget *OpenActionForm(TvelMMAction *Action, const TFormOpenParam &Param, TPreset *Preset,
                                    bool AddFirst) = 0;
    QWidget *OpenActionForm(TvelMMAction *Action, bool AddFirst = false)
    {
        return OpenActionForm(Action, TFormOpenParam(), nullptr, AddFirst);
    }
    QWidget *OpenActionForm(TvelMMAction *Action, const TFormOpenParam &Param, bool AddFirst = false)
    {
        return OpenActionForm(Action, Param, nullptr, AddFirst);
    }
    QWidget *OpenActionForm(TvelMMAction *Action, TPreset *Preset, bool AddFirst = false)
    {
        return OpenActionForm(Action, TFormOpenParam(), Preset, AddFirst);
    }

    // Runs the action's form modally; True when it closed with mrOk. The flag has no effect.
    virtual bool OpenActionFormModal(TvelMMAction *Action, const TFormOpenParam &Param, TPreset *Preset, bool Flag) = 0;
    bool OpenActionFormModal(TvelMMAction *Action, bool Flag = false)
    {
        return OpenActionFormModal(Action, TFormOpenParam(), nullptr, Flag);
    }
    bool OpenActionFormModal(TvelMMAction *Action, const TFormOpenParam &Param, bool Flag = false)
    {
        return OpenActionFormModal(Action, Param, nullptr, Flag);
    }
    bool OpenActionFormModal(TvelMMAction *Action, TPreset *Preset, bool Flag = false)
    {
        return OpenActionFormModal(Action, TFormOpenParam(), Preset, Flag);
    }

    virtual bool OpenFormByIDModal(int FormID, const TFormOpenParam &Param, TPreset *Preset, bool Flag) = 0;
    bool OpenFormByIDModal(int FormID, bool Flag = false)
    {
        return OpenFormByIDModal(FormID, TFormOpenParam(), nullptr, Flag);
    }
    bool OpenFormByIDModal(int FormID, const TFormOpenParam &Param, bool Flag = false)
    {
        return OpenFormByIDModal(FormID, Param, nullptr, Flag);
    }
    bool OpenFormByIDModal(int FormID, TPreset *Preset, bool Flag = false)
    {
        return OpenFormByIDModal(FormID, TFormOpenParam(), Preset, Flag);
    }

    virtual void UpdateTabVisibility(bool Flag1, bool Flag2) = 0;
    virtual bool HasOpenForms(bool ExceptHomeForm) = 0;
    virtual QWidget *FindFormBySourceId(int SourceId, bool SelectTab) = 0;
    // Compares the form's class name exactly.
    virtual QWidget *FindFormByClassName(const QString &ClassName, bool SelectTab) = 0;
    // Whether any form of the program, on a tab or not, has exactly that class name.
    virtual bool IsFormClassOnScreen(const QString &ClassName) const = 0;
    virtual bool GetActiveFormHelpContextId(int &HelpContextId) const = 0;
    // Deferred: the active tab's form is closed from the event loop, True at once.
    virtual bool CloseActiveTab(bool Deferred) = 0;
    // What closing the form's tab answered; False when no tab holds the form.
    virtual bool CloseForm(QWidget *Form) = 0;
    // Closes the form's own tab from the event loop, unless that tab keeps open; True when the
    // close was queued.
    virtual bool CloseFormDeferred(QWidget *Form) = 0;
    // Closes tabs from the last down, stops at the first that refuses; False then.
    virtual bool CloseAllTabs(bool SkipKeepOpen, bool Force, int ExceptIndex) = 0;
    virtual void SetTabCaption(int TabIndex, const QString &Caption) = 0;
    // The list index of the first form opened for that form id; -1 if none.
    virtual int IndexOfSourceId(int SourceId) const = 0;
    virtual void AfterInitialize() = 0;
    virtual int GetTabCount() const = 0;
    virtual void DisableTabChange() = 0;
    virtual void EnableTabChange() = 0;
    // Builds the tab control on the container (once, before anything else).
    virtual void InitializeTabs(QWidget *Container) = 0;
};
