#pragma once

#include <QWidget>

// The base of the main window (design 635 x 336, grey, at least 400 x 250): after its
// construction, and after each time it is shown, a follow-up runs from the event loop, so a
// derived window's own construction and show handling are complete by then. The first one built
// becomes the application's main form.
class TfrmBaseMain : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmBaseMain(QWidget *AParent = nullptr);
    ~TfrmBaseMain() override;

    static QString TranslateText(const QString &AText);

protected:
    // Run from the event loop after every show, respectively once after construction.
    virtual void DoAfterShow() {}
    virtual void DoAfterCreate() {}
    // Sets the widget texts again in the current language.
    virtual void RetranslateUi() {}

    void changeEvent(QEvent *AEvent) override;
    void showEvent(QShowEvent *AEvent) override;
};

// The application's main form: the first TfrmBaseMain built and still alive, unless one was set.
QWidget *ApplicationMainForm();
void SetApplicationMainForm(QWidget *AForm);
