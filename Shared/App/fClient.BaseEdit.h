#pragma once

#include "Shared.Dialogs.h"

#include <QDialog>

class QFrame;
class QPushButton;
class QTabWidget;

// The base of the modal edit dialogs (design 635 x 337): a page control above a grey bar with
// Cancel and Save at its right end. Save runs btnSaveClick and then ends the dialog with mrOk
// (unless btnSaveClick failed); Cancel, Escape and the title bar end it with mrCancel.
class TfrmBaseEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBaseEdit(QWidget *AParent = nullptr);
    ~TfrmBaseEdit() override;

    // Runs the dialog; its modal result.
    TModalResult ShowModal();
    bool TesterUI() const { return FTesterUI; }

    static QString TranslateText(const QString &AText);

    void reject() override;

    QFrame *Panel1;
    QPushButton *btnCancel;
    QPushButton *btnSave;
    QTabWidget *pcBase;

protected:
    // Runs when Save is clicked, before the dialog ends.
    virtual void btnSaveClick() {}
    // Sets the widget texts again in the current language.
    virtual void RetranslateUi();

    void changeEvent(QEvent *AEvent) override;

private:
    bool FTesterUI = false;
};
