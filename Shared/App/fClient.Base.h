#pragma once

#include "DataTypes.h"
#include "Shared.Base.Form.h"
#include "velMenuActions.h"

#include <QPointer>
#include <QRect>
#include <QTimer>

class TcxvelPanel;
class TvelLookAndFeelController;

// What a tab page tells the tabbed-document manager and what the manager hands it: the menu
// action and form id that opened it, the steps after it was made and shown, and whether it may
// close.
class ITDIForm
{
public:
    virtual ~ITDIForm() = default;
    virtual TvelMMAction *GetMenuAction() const = 0;
    virtual int GetSourceId() const = 0;
    virtual void SetMenuAction(TvelMMAction *Action) = 0;
    virtual void SetSourceId(int Value) = 0;
    // The form is shown only when AShow is still True afterwards.
    virtual void AfterCreate(bool &AShow) = 0;
    // After the form was shown in its tab.
    virtual void AfterShow() = 0;
    // False keeps the tab open.
    virtual bool BeforeClose() = 0;
};

// What the pages ask of the main window.
class IClientMainForm
{
public:
    virtual ~IClientMainForm() = default;
    // Opens the menu page (form id 0) as a tab; the flag has no effect.
    virtual void OpenMainMenu(bool AFlag) = 0;
    virtual TvelLookAndFeelController *LookAndFeelController() const = 0;
};

struct TInitializeData
{
    int ExtraInfo = 0;
    TDateTime ExtraDate;
    bool ExtraBool = false;

    static TInitializeData Create(int)
    {
        TInitializeData data;
        data.ExtraInfo = 0;
        return data;
    }
};

// The busy overlay's bar: a marquee of dark red blocks in a grey frame with the busy text over
// it; it runs while it is enabled.
class TBusyProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit TBusyProgressBar(QWidget *AParent = nullptr);

    QString Text() const { return FText; }
    void SetText(const QString &AText);
    // The marquee's position in pixels from the left edge.
    int Position() const { return FPosition; }
    // One step of the marquee (the animation timer's slot).
    void Step();

protected:
    void changeEvent(QEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;

private:
    QString FText;
    int FPosition = 0;
    QTimer FTimer;
};

// The busy bar's place on the overlay: its design rectangle (19, 66, 216 x 21 on the overlay's
// design size of 512 x 350) follows the overlay's size on all four sides, at most 400 x 60 and at
// least empty, and is then centred with integer halves.
QRect BusyProgressBarRect(const QSize &AOverlay);

// The base of the client's tab pages: grey, filling its parent, with a busy overlay that holds a
// progress bar, the menu action and form id that opened it, and the test switches.
class TfrmClientBase : public TfrmBaseShared, public ITDIForm
{
    Q_OBJECT
public:
    explicit TfrmClientBase(QWidget *AParent = nullptr);
    ~TfrmClientBase() override;

    TvelMMAction *GetMenuAction() const override { return FMenuAction.data(); }
    int GetSourceId() const override { return FSourceId; }
    void SetMenuAction(TvelMMAction *Action) override { FMenuAction = Action; }
    void SetSourceId(int Value) override { FSourceId = Value; }
    // Reads the switches "testmode" and "testerui"; leaves AShow as it is.
    void AfterCreate(bool &AShow) override;
    void AfterShow() override {}
    bool BeforeClose() override { return true; }

    // Not owned: the menu manager owns its actions (a weak reference).
    TvelMMAction *MenuAction() const { return FMenuAction.data(); }
    int SourceId() const { return FSourceId; }
    bool FormIsBusy() const { return FFormIsBusy; }
    // Shows the overlay with its bar centred and running, or hides it.
    virtual void SetFormIsBusy(bool Value);
    QString BusyText() const { return FBusyText; }
    void SetBusyText(const QString &Value);
    // The main window; when it offers no IClientMainForm the program tells so, closes, and the
    // answer is null.
    IClientMainForm *MainForm() const { return GetMainForm(); }
    IClientMainForm *GetMainForm() const;
    bool TestMode() const { return FTestMode; }
    void SetTestMode(bool Value) { FTestMode = Value; }
    bool TesterUI() const { return FTesterUI; }
    void SetTesterUI(bool Value) { FTesterUI = Value; }

    // Hooks for derived forms; nothing in the frame calls them.
    virtual void InitializeForm() {}
    virtual void InitializeData(TInitializeData) {}
    virtual void FinalizeData(TInitializeData &) {}

    static QString TranslateText(const QString &AText);

    // Frees the form from the event loop, or, while it is busy, as soon as it is no longer busy:
    // the reply it waits for still finds it.
    void ReleaseWhenIdle();

    TcxvelPanel *pnlBusy;
    TBusyProgressBar *pbProgressOverall;

protected:
    // A window close: a modal run closes; a tab page asks the tabbed-document manager to close
    // its own tab later, unless it is busy.
    void closeEvent(QCloseEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    // Whether the tabbed-document manager shows this form on a tab.
    bool IsOnTab() const;

    QString FBusyText;
    QPointer<TvelMMAction> FMenuAction;
    bool FFormIsBusy = false;
    int FSourceId = 0;
    bool FTestMode = false;
    bool FTesterUI = false;
    bool FReleaseWhenIdle = false;
};
