#pragma once

// The small "Please Wait..." window of the busy indicator and its controller.

#include "RestServer.Base.BusyManager.Intf.h"

#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QMovie;
class QProgressBar;
class QPushButton;

enum TBusyAVIPosition { bapTop, bapLeft };

// The small borderless "Please Wait..." window. Its controls are placed by
// SizeAndArrangeControls only, never by a Qt layout, so the arithmetic is ours.
class TfrmRestBusy : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmRestBusy(QWidget *AOwner = nullptr);
    ~TfrmRestBusy() override;

    virtual void SizeAndArrangeControls(bool AAutoSize, int AWidth, int AHeight, TBusyAVIPosition AOrdAVIPosition);

    // Plays the file when Qt can read it (QMovie formats such as GIF); an AVI or a missing
    // file leaves the animation area blank.
    void SetAnimationFile(const QString &AFilename);
    QString AnimationFile() const { return FAnimationFile; }
    // The show handling: starts the animation when its file exists.
    void StartAnimation();

    const TNotifyEvent &OnAbort() const { return FOnAbort; }
    // Cancel takes clicks only while there is something to run.
    void SetOnAbort(const TNotifyEvent &AOnAbort);
    // The two message lines, each as wide as its text: the layout stays, so a longer text is cut
    // at the form's edge at most.
    void SetMessages(const QString &AMessage1, const QString &AMessage2);

    // The fixed margin of every layout.
    static constexpr int Margin = 6;

    QLabel *Animate;
    QProgressBar *pbProgress;
    QLabel *lblMessage1;
    QLabel *lblMessage2;
    QPushButton *btnCancel;
    QLabel *lblCheckCaptionSize;
    QFrame *cxGroupBox1;
    QLabel *lblCaption;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

public:
    // Eats mouse presses on everything but the cancel button.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Button1Click();
    void AutoSizeTop();
    void AutoSizeLeft();
    void FixedTop();
    void FixedLeft();
    // The frame a bordered form adds; this form is borderless, so both are 0.
    int FrameWidth() const;
    int CaptionHeight() const;
    int H0() const;

    TNotifyEvent FOnAbort;
    QString FAnimationFile;
    QMovie *FMovie = nullptr;
    bool FHasBorder = false;
};

using TfrmRestBusyClass = std::function<TfrmRestBusy *()>;

// Controller of the one busy form: creates it on the first show, frees it on hide.
class TBusy
{
public:
    TBusy();
    ~TBusy();
    TBusy(const TBusy &) = delete;
    TBusy &operator=(const TBusy &) = delete;

    void ShowBusy(const QString &AMessage1, const QString &AMessage2, int AProgressMax,
                  const TNotifyEvent &AOnCancelEvent);
    void UpdateBusy(const QString &AMessage1, const QString &AMessage2, int AProgressPosition);
    void HideBusy();
    void SetAviFilename(const QString &AFilename) { FFilename = AFilename; }

    const TfrmRestBusyClass &BusyFormClass() const { return FBusyFormClass; }
    void SetBusyFormClass(const TfrmRestBusyClass &AClass) { FBusyFormClass = AClass; }
    const TNotifyEvent &OnAbort() const { return FOnAbort; }
    // The form shown takes it too, with its layout as it is.
    void SetOnAbort(const TNotifyEvent &AOnAbort);
    // The form currently shown, or none.
    TfrmRestBusy *Form() const { return FForm; }

private:
    TfrmRestBusy *FForm = nullptr;
    TfrmRestBusyClass FBusyFormClass;
    TNotifyEvent FOnAbort;
    QString FFilename;
};
