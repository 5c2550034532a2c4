/*
 * Keeps the application's main form in a guarded pointer and gives the main window its look and
 * its follow-up steps. The constructor claims the main-form slot when it is empty and queues
 * DoAfterCreate. showEvent queues DoAfterShow for shows the program asks for, and changeEvent
 * turns a LanguageChange into RetranslateUi.
 */
#include "fClient.Base.Main.h"

#include "Shared.Base.Utils.h"
#include "Shared.EventGuard.h"
#include "velColors.h"

#include <QPointer>
#include <QShowEvent>

namespace {

constexpr TColor clGray = 0x808080;

QPointer<QWidget> &MainForm()
{
    // A QPointer, so it reads null once the form is destroyed and the next TfrmBaseMain built
    // takes its place.
    static QPointer<QWidget> form;
    return form;
}

} // namespace

QWidget *ApplicationMainForm()
{
    return MainForm().data();
}

void SetApplicationMainForm(QWidget *AForm)
{
    MainForm() = AForm;
}

TfrmBaseMain::TfrmBaseMain(QWidget *AParent) : QWidget(AParent)
{
    setWindowTitle(QStringLiteral("frmBaseMain"));
    resize(635, 336);
    setMinimumSize(400, 250);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColorToQColor(clGray));
    setPalette(palette);
    setAutoFillBackground(true);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    if (!MainForm())
        MainForm() = this;
    // Queued, because inside this constructor a virtual call would reach the base's empty
    // DoAfterCreate, not the derived one.
    QMetaObject::invokeMethod(
        this, [this] { RunGuarded([this] { DoAfterCreate(); }); }, Qt::QueuedConnection);
}

TfrmBaseMain::~TfrmBaseMain() = default;

QString TfrmBaseMain::TranslateText(const QString &AText)
{
    return TranslateDefault(AText);
}

void TfrmBaseMain::changeEvent(QEvent *AEvent)
{
    if (AEvent->type() == QEvent::LanguageChange)
        RetranslateUi();
    QWidget::changeEvent(AEvent);
}

void TfrmBaseMain::showEvent(QShowEvent *AEvent)
{
    QWidget::showEvent(AEvent);
    // A window restored by the window system is no new show.
    if (!AEvent->spontaneous())
        QMetaObject::invokeMethod(
            this, [this] { RunGuarded([this] { DoAfterShow(); }); }, Qt::QueuedConnection);
}
