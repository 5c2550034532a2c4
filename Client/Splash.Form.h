#pragma once

#include "uSplashHelper.h"

#include <QDialog>
#include <QImage>

// The frameless, per-pixel translucent picture shown while the main window finishes its first
// showing. At most one exists; ShowSplash makes it, CloseSplash frees it. Main thread only.
class TfrmSplash : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget *AOwner = nullptr);

    // Shows the picture (by default "images/Splash-QOR3.png" beside the executable) unless the
    // switch "ns" or "am" is given; with "testsplash" it is modal and the call returns when the
    // user closes it (Escape or a click).
    static void ShowSplash(const QString &AImageFileName = SplashImageFileName());
    // Frees the splash; nothing when there is none.
    static void CloseSplash();
    // The splash between ShowSplash and CloseSplash (hidden when it had no picture), else null.
    static TfrmSplash *Current();

    // The premultiplied picture, shown pixel for pixel; the window takes its size.
    void SetPicture(const QImage &APicture);
    const QImage &Picture() const { return FPicture; }

protected:
    void showEvent(QShowEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;

private:
    void ShowAndWaitUntilExposed();
    void ShowModalUntilClosed();

    QImage FPicture;
};
