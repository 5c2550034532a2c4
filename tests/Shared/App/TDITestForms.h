#pragma once

#include "Shared.TDIManager.Intf.h"
#include "SysUtils.h"
#include "fClient.Base.h"

#include <QCloseEvent>
#include <QStringList>
#include <QWidget>

// What the test pages did, in order: "close <caption>" when asked before their tab closes,
// "activate"/"deactivate" and "changing"/"changed" from the listener.
inline QStringList &TDITestLog()
{
    static QStringList log;
    return log;
}

// A tab page whose answers a test sets: through the statics for the steps during its opening,
// through its fields afterwards.
class TTestPage : public TfrmClientBase
{
    Q_OBJECT
public:
    explicit TTestPage(QWidget *AParent = nullptr) : TfrmClientBase(AParent) {}

    static inline bool NextShow = true;
    static inline bool NextThrow = false;

    bool AllowClose = true;
    int Refreshes = 0;
    int AfterShows = 0;

    void AfterCreate(bool &AShow) override
    {
        TfrmClientBase::AfterCreate(AShow);
        if (NextThrow)
            throw Exception(QStringLiteral("After create failed"));
        AShow = NextShow;
    }
    void AfterShow() override { ++AfterShows; }
    bool BeforeClose() override
    {
        const TvelMMAction *action = GetMenuAction();
        TDITestLog().append(QStringLiteral("close ") + (action ? action->Caption() : QString()));
        return AllowClose;
    }
    void RefreshData() override { ++Refreshes; }
    int GetHelpContextId() override { return 0; }
};

// The class name that single-instance actions share whatever their form id.
class TfrmSubMenu : public TTestPage
{
    Q_OBJECT
public:
    using TTestPage::TTestPage;
};

// A window that hears of tab changes.
class TTabChangeListener : public QWidget, public ITDIManagerChangeNotification
{
    Q_OBJECT
public:
    void TabChanging() override { TDITestLog().append(QStringLiteral("changing")); }
    void TabChanged() override { TDITestLog().append(QStringLiteral("changed")); }
};
