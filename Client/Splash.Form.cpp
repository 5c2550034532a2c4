#include "Splash.Form.h"

#include "Shared.Base.Utils.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWindow>

namespace {

QPointer<TfrmSplash> &SplashForm()
{
    static QPointer<TfrmSplash> Form;
    return Form;
}

} // namespace

TfrmSplash::TfrmSplash(QWidget *AOwner)
    : QDialog(AOwner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Splash screen"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Closing the splash must never end the program, even while the main window is not shown yet.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(537, 334);
}

void TfrmSplash::ShowSplash(const QString &AImageFileName)
{
    if (FindCmdLineSwitch(QStringLiteral("ns")) || FindCmdLineSwitch(QStringLiteral("am")))
        return;
    CloseSplash();
    auto *Form = new TfrmSplash();
    SplashForm() = Form;
    if (!LoadSplashImage(Form, AImageFileName))
        return;
    if (const QScreen *Screen = QGuiApplication::primaryScreen())
        Form->move(Screen->availableGeometry().center() - Form->rect().center());
    if (FindCmdLineSwitch(QStringLiteral("testsplash")))
        Form->ShowModalUntilClosed();
    else
        Form->ShowAndWaitUntilExposed();
}

void TfrmSplash::CloseSplash()
{
    delete SplashForm().data();
    SplashForm() = nullptr;
}

TfrmSplash *TfrmSplash::Current()
{
    return SplashForm().data();
}

void TfrmSplash::SetPicture(const QImage &APicture)
{
    FPicture = APicture;
    setFixedSize(FPicture.size());
    update();
}

// The main window goes on with synchronous work right after the splash appears, so the
// window has to be on screen before this returns; only events other than user input run here,
// and never for more than a quarter of a second.
void TfrmSplash::ShowAndWaitUntilExposed()
{
    // CloseSplash may run among those events.
    const QPointer<TfrmSplash> Self(this);
    show();
    const QDeadlineTimer Deadline(250);
    while (Self && Self->windowHandle() && !Self->windowHandle()->isExposed() && !Deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    if (Self)
        repaint();
}

// QDialog::exec would wait forever when the splash is closed while it is being shown, which
// may run events; this loop is entered only when the splash is still there afterwards.
void TfrmSplash::ShowModalUntilClosed()
{
    const QPointer<TfrmSplash> Self(this);
    QEventLoop Loop;
    connect(this, &QDialog::finished, &Loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &Loop, &QEventLoop::quit);
    setWindowModality(Qt::ApplicationModal);
    show();
    if (Self && Self->isVisible())
        Loop.exec(QEventLoop::DialogExec);
    if (Self)
        setWindowModality(Qt::NonModal);
}

void TfrmSplash::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    raise();
}

void TfrmSplash::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    Painter.setCompositionMode(QPainter::CompositionMode_Source);
    Painter.drawImage(0, 0, FPicture);
}

// Only the modal splash of "testsplash" waits for the user; the ordinary one ignores keys and
// clicks and goes when the main window is ready.
void TfrmSplash::keyPressEvent(QKeyEvent *AEvent)
{
    if (isModal())
        QDialog::keyPressEvent(AEvent);
    else
        AEvent->ignore();
}

void TfrmSplash::mousePressEvent(QMouseEvent *AEvent)
{
    if (isModal())
        reject();
    else
        QDialog::mousePressEvent(AEvent);
}
