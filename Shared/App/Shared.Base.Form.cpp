/*
 * Runs forms modally and gives them their base behaviour: button-face palette, system fonts at
 * polish, and retranslation on language change. For the length of ShowFormModal, a form that is
 * not a dialog sits in a TModalFormHost on the stack, and FModalHost points the form at it.
 * SetModalResult closes the host; the host's closeEvent asks the form to close, and the form's
 * closeEvent ends the host with its result, so a form that refuses keeps the dialog open.
 * Afterwards the form is taken back out of the host.
 */
#include "Shared.Base.Form.h"

#include "velColors.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QVBoxLayout>

namespace {

// The dialog a form that is not a dialog itself runs modally in. A close of the dialog (its
// title bar, Escape) is the form's close, which the form may refuse.
class TModalFormHost : public QDialog
{
public:
    // Parented to the active window. The size is read before the form joins the layout, and the
    // dialog is then resized to it so the dialog takes the form's size.
    TModalFormHost(QWidget *AForm, bool AHelpButton) : QDialog(QApplication::activeWindow()), FForm(AForm)
    {
        setWindowTitle(AForm->windowTitle());
        setWindowFlag(Qt::WindowContextHelpButtonHint, AHelpButton);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        const QSize size = AForm->size();
        AForm->setParent(this);
        layout->addWidget(AForm);
        AForm->show();
        resize(size);
    }

    // Escape and other rejects go through close(), so closeEvent can let the form refuse.
    void reject() override { close(); }

protected:
    void closeEvent(QCloseEvent *AEvent) override
    {
        if (!FForm) {
            AEvent->accept();
            done(mrCancel);
            return;
        }
        // A new close event starts accepted; the form's closeEvent may ignore it.
        QCloseEvent formClose;
        QCoreApplication::sendEvent(FForm, &formClose);
        auto *form = qobject_cast<TfrmBaseShared *>(FForm);
        if (!formClose.isAccepted()) {
            // The refused result is dropped, so the next close starts without one.
            if (form)
                form->SetModalResult(mrNone);
            AEvent->ignore();
            return;
        }
        AEvent->accept();
        // SetModalResult(mrOk) gives mrOk here; a title-bar close without a result gives mrCancel.
        const TModalResult result = form && form->ModalResult() != mrNone ? form->ModalResult() : mrCancel;
        done(result);
    }

private:
    QPointer<QWidget> FForm;
};

} // namespace

TfrmBaseShared::TfrmBaseShared(QWidget *AParent) : QWidget(AParent)
{
    setWindowTitle(QStringLiteral("frmBaseShared"));
    resize(512, 350);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColorToQColor(clBtnFace));
    setPalette(palette);
    FSelectedPresetName.clear();
}

TfrmBaseShared::~TfrmBaseShared() = default;

void TfrmBaseShared::ApplyPreset(TPreset *Preset)
{
    FSelectedPresetName = Preset ? Preset->Name : QString();
}

void TfrmBaseShared::ApplyStyleRepositoryFonts()
{
    const QList<TStyleRepository *> repositories = findChildren<TStyleRepository *>();
    for (TStyleRepository *repository : repositories)
        for (TFontRecord &font : repository->StyleFonts)
            ApplySystemFont(font, 0);
}

TModalResult TfrmBaseShared::ShowModal()
{
    return ShowFormModal(this, false);
}

void TfrmBaseShared::SetModalResult(TModalResult Value)
{
    FModalResult = Value;
    if (Value != mrNone && FModalHost)
        FModalHost->close();
}

bool TfrmBaseShared::event(QEvent *AEvent)
{
    // The derived constructors build the children, so they are complete when the form is
    // polished, before it is first shown.
    if (AEvent->type() == QEvent::Polish) {
        SetDisplayDragImage(this);
        ApplyStyleRepositoryFonts();
    }
    return QWidget::event(AEvent);
}

void TfrmBaseShared::changeEvent(QEvent *AEvent)
{
    if (AEvent->type() == QEvent::LanguageChange)
        RetranslateUi();
    QWidget::changeEvent(AEvent);
}

void TfrmBaseShared::closeEvent(QCloseEvent *AEvent)
{
    QWidget::closeEvent(AEvent);
    if (AEvent->isAccepted() && FModalHost) {
        // A close without a result counts as a cancel.
        if (FModalResult == mrNone)
            FModalResult = mrCancel;
        FModalHost->done(FModalResult);
    }
}

TModalResult ShowFormModal(QWidget *AForm, bool AHelpButton)
{
    if (!AForm)
        return mrNone;
    if (auto *dialog = qobject_cast<QDialog *>(AForm)) {
        dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, AHelpButton);
        const int result = dialog->exec();
        // Only Rejected is mapped; any other exec code is returned as the modal result.
        return result == QDialog::Rejected ? mrCancel : result;
    }

    QPointer<TfrmBaseShared> form = qobject_cast<TfrmBaseShared *>(AForm);
    // Watches the widget itself, which need not be a TfrmBaseShared, in case it is deleted during
    // the run.
    const QPointer<QWidget> guard(AForm);
    TModalFormHost host(AForm, AHelpButton);
    if (form) {
        // A result left from an earlier run would otherwise become the result of this one.
        form->FModalResult = mrNone;
        form->FModalHost = &host;
    }
    const int result = host.exec();
    if (form)
        form->FModalHost = nullptr;
    // The caller owns the form again; the host must not free it.
    if (guard) {
        guard->hide();
        guard->setParent(nullptr);
    }
    return result == QDialog::Rejected ? mrCancel : result;
}
