#pragma once

#include "velStatusBar.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class TvelTimer;

// The picture a popup shows: the standard icon of a message kind, or the settings' own.
enum class TPopupImageType { Warning, Error, Information, Confirmation, Custom };

// What a popup panel's notice shows: an icon or picture, a bold title and lines of text.
class TvelPopupPanelSettings
{
public:
    TvelPopupPanelSettings();

    QString Title;
    QStringList Text;
    TPopupImageType ImageType = TPopupImageType::Custom;
    // Without a picture a custom notice shows image ImageIndex of Images, if any.
    QPointer<TvelImageList> Images;
    int ImageIndex = -1;
    QImage Picture;
    TvelFont TextFont = DefaultPanelFont();
    TvelFont TitleFont = DefaultPanelFont();
    // The popup panel opens its notice on a double-click.
    bool PopupOnDblClick = true;
};

// The notice's size for a text that needs ATextSize: 32 wider and 48 higher, at least 200 x 70.
QSize PopupFormSize(const QSize &ATextSize);

// Where a notice slides: it starts just below the monitor's bottom edge at the work area's
// right end, moves up one pixel per step and ends one pixel above the work area's bottom edge.
struct TPopupSlidePath
{
    QPoint Start;
    int Steps = 0;
    QPoint End;
};
TPopupSlidePath PopupSlidePath(const QRect &AMonitor, const QRect &AWorkArea, const QSize &AFormSize);

// A frameless, translucent notice with rounded corners in the bottom-right corner of the
// screen that takes no focus: it slides up into the work area, stays at least 3 seconds and
// then until the pointer moves, and fades out; a left click fades it out at once. It frees
// itself when it closes. Its steps run on main-thread timers (TvelManualClock in tests).
class TfrmStatusBarPopup : public QWidget
{
    Q_OBJECT
public:
    enum TTimerState { tsSliding, tsShowing, tsWaitingForMouse, tsFading };

    // A new notice owned by AOwner's window (none: a window of its own) showing ASettings,
    // sliding in at once. Every call makes a new one.
    static TfrmStatusBarPopup *Popup(QWidget *AOwner, const TvelPopupPanelSettings &ASettings);

    explicit TfrmStatusBarPopup(QWidget *AOwner = nullptr);
    ~TfrmStatusBarPopup() override;

    // Takes the title, text, fonts and picture and sizes the form to the text, as the text
    // measure of the library gives it.
    void ApplyPopupSettings(const TvelPopupPanelSettings &ASettings);
    // Shows the form below the bottom-right corner of the screen nearest to its owner and
    // starts sliding it up.
    void SlideIn();
    // Lowers the alpha value one step every 3 ms from where it is to 0, then closes.
    void FadeOutAndClose();

    TTimerState TimerState() const { return FTimerState; }
    int AlphaBlendValue() const { return FAlphaBlendValue; }
    QLabel *Image1() const { return FImage1; }
    QLabel *TitleLabel() const { return FTitle; }
    QLabel *TextLabel() const { return FText; }

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void PopupTimerTick();
    void StepTimerTick();
    void SetAlphaBlendValue(int Value);
    void LayoutText();

    QLabel *FImage1;
    QLabel *FTitle;
    QLabel *FText;
    // The 3-second and 250-millisecond checks.
    TvelTimer *FTmr;
    // The slide's and the fade's single steps.
    TvelTimer *FStepTimer;
    TTimerState FTimerState = tsSliding;
    QPoint FMousePos;
    int FAlphaBlendValue = 224;
    int FStepsLeft = 0;
    // The measured height of the text, which its label never cuts.
    int FTextHeight = 0;
};
