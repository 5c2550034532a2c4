/*
 * Shows a frameless, always-on-top busy window with a caption, an optional animation, two message
 * lines, a progress bar and a cancel button, and sizes it to fit them. TBusy owns at most one such
 * form: ShowBusy creates it through FBusyFormClass, arranges it with SizeAndArrangeControls and
 * centres it, UpdateBusy refreshes messages and progress, and HideBusy deletes it.
 * SizeAndArrangeControls first decides from their content which controls take part, and the
 * AutoSize and Fixed arrangers then place only those that are not hidden. The cancel button works
 * only once an abort callback is set, and it is the one control that mouse clicks reach.
 */
#include "RestServer.Busy.Form.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {

// Tests the widget's own hidden flag rather than isVisible, so the answer holds before the form
// itself has been shown.
bool Shown(const QWidget *AControl)
{
    return !AControl->isHidden();
}

// The group box drawn as a plain panel: its own face and a frame round it, so the window stands
// apart from whatever page it lies over.
class TBusyGroupBox : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The panel's own face is painted over the form's Base background.
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        // Edges filled rather than stroked, so a scaled screen draws them to the window's edge.
        const QColor frame = palette().color(QPalette::Dark);
        painter.fillRect(0, 0, width(), 1, frame);
        painter.fillRect(0, height() - 1, width(), 1, frame);
        painter.fillRect(0, 0, 1, height(), frame);
        painter.fillRect(width() - 1, 0, 1, height(), frame);
    }
};

} // namespace

TfrmRestBusy::TfrmRestBusy(QWidget *AOwner)
    : QWidget(AOwner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmRestBusy"));
    // Showing the form does not take focus away from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    // The size is set before any child exists, so the constructor's last lines place the panel and
    // caption by hand.
    resize(278, 207);

    cxGroupBox1 = new TBusyGroupBox(this);
    cxGroupBox1->setObjectName(QStringLiteral("cxGroupBox1"));
    cxGroupBox1->setFrameShape(QFrame::NoFrame);

    lblCaption = new QLabel(QStringLiteral("Please Wait..."), cxGroupBox1);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    QFont captionFont = font;
    captionFont.setBold(true);
    captionFont.setPointSize(10);
    lblCaption->setFont(captionFont);
    lblCaption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    Animate = new QLabel(cxGroupBox1);
    Animate->setObjectName(QStringLiteral("Animate"));
    Animate->setGeometry(0, 0, 256, 55);
    Animate->setAlignment(Qt::AlignCenter);

    lblMessage1 = new QLabel(cxGroupBox1);
    lblMessage1->setObjectName(QStringLiteral("lblMessage1"));
    lblMessage2 = new QLabel(cxGroupBox1);
    lblMessage2->setObjectName(QStringLiteral("lblMessage2"));

    pbProgress = new QProgressBar(cxGroupBox1);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setTextVisible(false);
    pbProgress->setGeometry(0, 0, 150, 17);

    // The caption the user reads, through the program's translation where it has one.
    btnCancel = new QPushButton(tr("Cancel"), cxGroupBox1);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(0, 0, 75, 25);
    // Stays disabled until SetOnAbort is given a callable.
    btnCancel->setEnabled(false);
    connect(btnCancel, &QPushButton::clicked, this, [this] { Button1Click(); });

    lblCheckCaptionSize = new QLabel(cxGroupBox1);
    lblCheckCaptionSize->setObjectName(QStringLiteral("lblCheckCaptionSize"));
    // Never shown; AutoSizeLeft uses it only to measure the window title's width.
    lblCheckCaptionSize->hide();

    // A click anywhere but on the cancel button neither activates the form nor reaches a control.
    const QList<QWidget *> passive{cxGroupBox1, lblCaption, Animate, lblMessage1, lblMessage2, pbProgress};
    for (QWidget *child : passive)
        child->installEventFilter(this);
    // Mouse clicks on the form's own background are filtered too.
    installEventFilter(this);

    // Switching to another application hides the form; switching back shows it again.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { setVisible(state == Qt::ApplicationActive); });

    cxGroupBox1->setGeometry(rect());
    // The caption spans the panel less a 3-pixel inset on each side, at the height its font needs.
    lblCaption->setGeometry(3, 3, width() - 6, H0());
}

TfrmRestBusy::~TfrmRestBusy() = default;

// The caption's height, which every arranger leaves clear at the top before placing anything.
int TfrmRestBusy::H0() const
{
    return lblCaption->sizeHint().height();
}

int TfrmRestBusy::FrameWidth() const
{
    // Both border metrics are zero unless FHasBorder is set, so the auto-size formulas add nothing
    // for a frameless form.
    return FHasBorder ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
}

int TfrmRestBusy::CaptionHeight() const
{
    return FHasBorder ? style()->pixelMetric(QStyle::PM_TitleBarHeight) : 0;
}

void TfrmRestBusy::SetAnimationFile(const QString &AFilename)
{
    // The name is kept even when no movie loads, because StartAnimation checks that this file
    // still exists.
    FAnimationFile = AFilename;
    // The previous movie is freed first, so each call leaves at most one movie, and none for an
    // empty name or a file QMovie cannot read.
    delete FMovie;
    FMovie = nullptr;
    Animate->setMovie(nullptr);
    if (AFilename.isEmpty())
        return;
    auto *movie = new QMovie(AFilename, QByteArray(), this);
    if (!movie->isValid()) {
        delete movie;
        return;
    }
    FMovie = movie;
    Animate->setMovie(FMovie);
}

void TfrmRestBusy::StartAnimation()
{
    // Needs a loaded movie whose file is still on disk, and skips a movie that is already running,
    // so repeated shows and updates do not restart it.
    if (FMovie && QFileInfo::exists(FAnimationFile) && FMovie->state() != QMovie::Running)
        FMovie->start();
}

void TfrmRestBusy::SetOnAbort(const TNotifyEvent &AOnAbort)
{
    FOnAbort = AOnAbort;
    // An empty callback disables the button; SizeAndArrangeControls also hides it.
    btnCancel->setEnabled(static_cast<bool>(FOnAbort));
}

void TfrmRestBusy::SetMessages(const QString &AMessage1, const QString &AMessage2)
{
    lblMessage1->setText(AMessage1);
    // Each label is fitted to its text so the arrangers can read its width and height.
    lblMessage1->adjustSize();
    lblMessage2->setText(AMessage2);
    lblMessage2->adjustSize();
}

void TfrmRestBusy::Button1Click()
{
    if (FOnAbort)
        FOnAbort(this);
}

void TfrmRestBusy::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Re-reads the translated caption when the application's language changes.
    if (event->type() == QEvent::LanguageChange)
        btnCancel->setText(tr("Cancel"));
}

void TfrmRestBusy::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each show restarts a stopped animation.
    StartAnimation();
}

void TfrmRestBusy::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    cxGroupBox1->setGeometry(rect());
    lblCaption->setGeometry(3, 3, width() - 6, H0());
}

bool TfrmRestBusy::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // Returning true swallows the event, so presses, releases and double clicks on the form
        // and its passive children go nowhere.
        return watched != btnCancel;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void TfrmRestBusy::SizeAndArrangeControls(bool AAutoSize, int AWidth, int AHeight, TBusyAVIPosition AOrdAVIPosition)
{
    // Visibility is settled before layout: an empty message hides its label, a progress maximum of
    // 0 hides the bar, and no abort callback hides the button.
    lblMessage1->adjustSize();
    lblMessage2->adjustSize();
    lblMessage1->setVisible(!lblMessage1->text().isEmpty());
    lblMessage2->setVisible(!lblMessage2->text().isEmpty());
    pbProgress->setVisible(pbProgress->maximum() != 0);
    btnCancel->setVisible(static_cast<bool>(FOnAbort));

    if (AAutoSize) {
        if (AOrdAVIPosition == bapTop)
            AutoSizeTop();
        else
            AutoSizeLeft();
    } else {
        // The fixed size is applied first because FixedTop and FixedLeft read width().
        setGeometry(x(), y(), AWidth, AHeight);
        if (AOrdAVIPosition == bapTop)
            FixedTop();
        else
            FixedLeft();
    }
}

void TfrmRestBusy::AutoSizeTop()
{
    // top is the running y of the next control in the single column; w is the widest content, at
    // least 150.
    int top = H0() + Margin;
    int w = 150;
    auto stack = [&top](QWidget *control, int left) {
        control->move(left, top);
        top += control->height() + Margin;
    };
    if (Shown(Animate)) {
        stack(Animate, Margin);
        w = std::max(w, Animate->width());
    }
    for (QLabel *label : {lblMessage1, lblMessage2})
        if (Shown(label)) {
            stack(label, Margin);
            w = std::max(w, label->width());
        }
    if (Shown(pbProgress)) {
        // Once the bar is shown, the content is at least 200 wide. Say Margin is 4 and the button
        // is 75 wide: w becomes 200 + 4 + 75 = 279, the bar stays 200, and the button sits at x =
        // 208.
        w = std::max(w, 200);
        if (Shown(btnCancel)) {
            int barWidth;
            if (w < 200 + Margin + btnCancel->width()) {
                w = 200 + Margin + btnCancel->width();
                barWidth = 200;
            } else
                barWidth = w - Margin - btnCancel->width();
            btnCancel->move(Margin + barWidth + Margin, top);
            top += btnCancel->height() + Margin;
            // The bar is centred vertically on the button's row: a 25-high button and a 17-high
            // bar give an offset of 4.
            pbProgress->setGeometry(Margin, btnCancel->y() + (btnCancel->height() - pbProgress->height()) / 2, barWidth,
                                    pbProgress->height());
        } else {
            pbProgress->setGeometry(Margin, top, w, pbProgress->height());
            top += pbProgress->height() + Margin;
        }
    } else if (Shown(btnCancel)) {
        // Stacked at x 0 only to set its y; the next line centres it once w is known.
        stack(btnCancel, 0);
        w = std::max(w, btnCancel->width());
        btnCancel->move((w - btnCancel->width()) / 2 + Margin, btnCancel->y());
    }
    // Content width plus a margin each side plus the frame each side; the animation is then
    // centred across the whole form.
    const int formWidth = w + 2 * Margin + 2 * FrameWidth();
    Animate->move((formWidth - Animate->width()) / 2, Animate->y());
    resize(formWidth, top + CaptionHeight() + 2 * FrameWidth());
}

void TfrmRestBusy::AutoSizeLeft()
{
    // column is the height used by the animation column, top below is that of the text column, and
    // the form takes the taller of the two.
    int column = H0() + Margin;
    int w = 150;
    // With a visible title bar, the form is at least as wide as its title drawn in the title-bar
    // font.
    if (FHasBorder && !windowTitle().isEmpty()) {
        lblCheckCaptionSize->setFont(QApplication::font("QMdiSubWindowTitleBar"));
        lblCheckCaptionSize->setText(windowTitle());
        lblCheckCaptionSize->adjustSize();
        w = lblCheckCaptionSize->width();
    }
    int x = Margin;
    if (Shown(Animate)) {
        Animate->move(Margin, Margin);
        // The text column starts right of the animation, so its widths are measured from x.
        x = Margin + Animate->width() + Margin;
        w = std::max(w, Animate->width());
        column += Animate->height() + Margin;
    }
    int top = Margin;
    for (QLabel *label : {lblMessage1, lblMessage2})
        if (Shown(label)) {
            label->move(x, top);
            top += label->height() + Margin;
            w = std::max(w, x + label->width());
        }
    if (Shown(pbProgress)) {
        w = std::max(w, x + 200);
        if (Shown(btnCancel)) {
            int barWidth;
            // Like AutoSizeTop but offset by x: the bar gets at least 200 pixels and the button
            // follows it, widening the form when needed.
            if (x + 200 + Margin + btnCancel->width() > w) {
                w = x + 200 + Margin + btnCancel->width();
                barWidth = 200;
            } else
                barWidth = w - Margin - btnCancel->width() - x;
            btnCancel->move(x + barWidth + Margin, top);
            top += btnCancel->height() + Margin;
            pbProgress->setGeometry(x, btnCancel->y() + (btnCancel->height() - pbProgress->height()) / 2, barWidth,
                                    pbProgress->height());
        } else {
            pbProgress->setGeometry(x, top, w - x, pbProgress->height());
            top += pbProgress->height() + Margin;
        }
    } else if (Shown(btnCancel)) {
        btnCancel->move(0, top);
        top += btnCancel->height() + Margin;
        w = std::max(w, x + btnCancel->width());
        btnCancel->move(x + (w - btnCancel->width() - x) / 2, btnCancel->y());
    }
    // When the text column is taller, the animation is centred in the extra height.
    if (top > column) {
        if (Shown(Animate))
            Animate->move(Animate->x(), (top - column) / 2 + Margin);
        column = top;
    }
    resize(w + 2 * Margin + 2 * FrameWidth(), column + CaptionHeight() + 2 * FrameWidth());
}

void TfrmRestBusy::FixedTop()
{
    const int formWidth = width();
    int top = H0() + Margin;
    if (Shown(Animate)) {
        // The form's width is given, so nothing here resizes it; the animation is centred and the
        // rest is stacked below it.
        Animate->move((formWidth - Animate->width()) / 2, top);
        top += Animate->height() + Margin;
    }
    for (QLabel *label : {lblMessage1, lblMessage2})
        if (Shown(label)) {
            label->move(Margin, top);
            top += label->height() + Margin;
        }
    if (Shown(pbProgress)) {
        if (Shown(btnCancel)) {
            btnCancel->move(formWidth - Margin - btnCancel->width(), top);
            // The bar runs from Margin to one Margin short of the button, which is pinned to the
            // right edge.
            pbProgress->setGeometry(Margin, top + (btnCancel->height() - pbProgress->height()) / 2,
                                    btnCancel->x() - 2 * Margin, pbProgress->height());
        } else
            pbProgress->setGeometry(Margin, top, formWidth - 2 * Margin, pbProgress->height());
    } else if (Shown(btnCancel))
        btnCancel->move((formWidth - btnCancel->width()) / 2, top);
}

void TfrmRestBusy::FixedLeft()
{
    const int formWidth = width();
    int top = H0() + Margin;
    int x = Margin;
    if (Shown(Animate)) {
        Animate->move(Margin, top);
        // The text, bar and button start right of the animation rather than below it.
        x = Margin + Animate->width() + Margin;
    }
    for (QLabel *label : {lblMessage1, lblMessage2})
        if (Shown(label)) {
            label->move(x, top);
            top += label->height() + Margin;
        }
    if (Shown(pbProgress)) {
        if (Shown(btnCancel)) {
            btnCancel->move(formWidth - Margin - btnCancel->width(), top);
            // The bar fills the gap between x and one Margin short of the right-pinned button.
            pbProgress->setGeometry(x, top + (btnCancel->height() - pbProgress->height()) / 2,
                                    btnCancel->x() - Margin - x, pbProgress->height());
        } else
            pbProgress->setGeometry(x, top, formWidth - Margin - x, pbProgress->height());
    } else if (Shown(btnCancel))
        btnCancel->move((formWidth - btnCancel->width()) / 2, top);
}

// By default, forms are made as plain TfrmRestBusy with no owner widget.
TBusy::TBusy() : FBusyFormClass([] { return new TfrmRestBusy(); }) {}

TBusy::~TBusy()
{
    // Deletes any form that is still showing, so it does not outlive its controller.
    HideBusy();
}

void TBusy::ShowBusy(const QString &AMessage1, const QString &AMessage2, int AProgressMax, const TNotifyEvent &)
{
    // The cancel-event argument is not used: the button follows OnAbort.
    if (FForm) {
        FForm->SetMessages(AMessage1, AMessage2);
        FForm->pbProgress->setMaximum(AProgressMax);
        FForm->show();
        FForm->StartAnimation();
        FForm->repaint();
        return;
    }
    FForm = FBusyFormClass();
    // The animation is loaded only if FFilename exists on disk, otherwise the form shows none.
    if (QFileInfo::exists(FFilename))
        FForm->SetAnimationFile(FFilename);
    FForm->SetMessages(AMessage1, AMessage2);
    FForm->pbProgress->setMaximum(AProgressMax);
    FForm->SetOnAbort(FOnAbort);
    // The new form is always auto-sized with the animation on top.
    FForm->SizeAndArrangeControls(true, 0, 0, bapTop);
    // Centred on the main window, or on the screen when there is none.
    QWidget *mainForm = QApplication::activeWindow();
    const QRect area = mainForm ? mainForm->frameGeometry()
                                : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                                    : QRect(0, 0, 0, 0));
    // QRect::center rounds down: a 300x200 form on a 1920x1080 screen has centres (959,539) and
    // (149,99), so the form moves to (810,440).
    FForm->move(area.center() - FForm->rect().center());
    FForm->show();
    FForm->raise();
    // Repaints at once, so the form is drawn even if the caller goes on working without returning
    // to the event loop.
    FForm->repaint();
}

void TBusy::UpdateBusy(const QString &AMessage1, const QString &AMessage2, int AProgressPosition)
{
    // Does nothing before ShowBusy or after HideBusy.
    if (!FForm)
        return;
    FForm->SetMessages(AMessage1, AMessage2);
    // Only the position changes; the maximum is the one ShowBusy set.
    FForm->pbProgress->setValue(AProgressPosition);
    FForm->show();
    FForm->StartAnimation();
    FForm->repaint();
}

void TBusy::SetOnAbort(const TNotifyEvent &AOnAbort)
{
    // Kept for forms created later and passed at once to a form that already exists.
    FOnAbort = AOnAbort;
    if (FForm)
        FForm->SetOnAbort(AOnAbort);
}

void TBusy::HideBusy()
{
    if (!FForm)
        return;
    // The field is cleared before the form goes, so nothing reaches a half-freed form.
    TfrmRestBusy *form = FForm;
    FForm = nullptr;
    delete form;
}
