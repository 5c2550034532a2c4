#pragma once

#include "Shared.Base.Utils.h"
#include "Shared.Dialogs.h"

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// A named set of values that a form can take over; it carries at least its name.
class TPreset
{
public:
    explicit TPreset(const QString &AName = QString()) : Name(AName) {}
    virtual ~TPreset() = default;
    QString Name;
};

class IPresetData
{
public:
    virtual ~IPresetData() = default;
    virtual void ApplyPreset(TPreset *Preset) = 0;
};

// What the tabbed-document manager asks of every form: the "data has changed" flag, which it
// clears before it asks the form to refresh, and the help context.
class IBaseShared
{
public:
    virtual ~IBaseShared() = default;
    virtual bool GetDataHasChanged() const = 0;
    virtual void SetDataHasChanged(bool Value) = 0;
    virtual int GetHelpContextId() = 0;
    virtual void RefreshData() = 0;
};

// The fonts of a form's styles; the form gives each the system font before it is first shown.
class TStyleRepository : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QList<TFontRecord> StyleFonts;
};

// The base of the frame's forms (design 512 x 350, button-face colour). Shown as a tab page it
// is a child widget; ShowModal runs it in a dialog of its own, which SetModalResult and close()
// end. Widget texts follow language changes through RetranslateUi.
class TfrmBaseShared : public QWidget, public IBaseShared, public IPresetData
{
    Q_OBJECT
public:
    explicit TfrmBaseShared(QWidget *AParent = nullptr);
    ~TfrmBaseShared() override;

    bool GetDataHasChanged() const override { return FDataHasChanged; }
    void SetDataHasChanged(bool Value) override { FDataHasChanged = Value; }
    // -1 here; anything but 0 gives a modal run the title bar's help button.
    int GetHelpContextId() override { return -1; }
    void RefreshData() override {}
    // Keeps the preset's name.
    void ApplyPreset(TPreset *Preset) override;
    QString SelectedPresetName() const { return FSelectedPresetName; }

    // Called when the form becomes, respectively stops being, the active tab's form.
    virtual void FormActivate() {}
    virtual void FormDeactivate() {}

    // Runs the form in its own dialog loop until it closes; the modal result, mrCancel when it
    // was closed without one.
    TModalResult ShowModal();
    bool IsShowingModal() const { return FModalHost != nullptr; }
    TModalResult ModalResult() const { return FModalResult; }
    // A result other than mrNone closes a modal run (unless the form refuses to close).
    void SetModalResult(TModalResult Value);

protected:
    // Gives the fonts of the form's style repositories the system font.
    void ApplyStyleRepositoryFonts();
    // Sets the widget texts again in the current language.
    virtual void RetranslateUi() {}

    bool event(QEvent *AEvent) override;
    void changeEvent(QEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;

private:
    friend TModalResult ShowFormModal(QWidget *, bool);

    bool FDataHasChanged = false;
    QString FSelectedPresetName;
    TModalResult FModalResult = mrNone;
    QPointer<QDialog> FModalHost;
};

// Runs any form modally and returns its modal result: a dialog runs its own loop; any other form
// is placed in a dialog of its caption and size (with the help button when asked). A dialog that
// ends without a result of its own gives mrCancel.
TModalResult ShowFormModal(QWidget *AForm, bool AHelpButton = false);
