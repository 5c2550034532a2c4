#pragma once

#include "velStatusBar.h"
#include "velStatusBarPopupForm.h"

#include <QImage>
#include <QPointer>
#include <QStringList>

#include <memory>

class TvelTimer;

// The image beside a panel's text: image ImageIndex of Images, aligned left, right or centred,
// ImageOffset pixels further in. Shared by the text and glyph panels.
class TvelImagePanel : public TvelBasePanel
{
public:
    using TvelBasePanel::TvelBasePanel;
    QString ClassName() const override { return QStringLiteral("TvelImagePanel"); }

    // A weak reference: a list freed elsewhere reads as none.
    TvelImageList *Images() const { return FImages.data(); }
    void SetImages(TvelImageList *Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    TAlignment ImageAlignment() const { return FImageAlignment; }
    void SetImageAlignment(TAlignment Value);
    // The image keeps its enabled look on a disabled panel.
    bool ImageAllwaysEnabled() const { return FImageAllwaysEnabled; }
    void SetImageAllwaysEnabled(bool Value);
    int ImageOffset() const { return FImageOffset; }
    void SetImageOffset(int Value);

protected:
    bool HasImage() const { return FImages && FImageIndex >= 0; }
    // Draws the image with its top-left corner at (X, Y), greyed on a disabled panel.
    void DrawImage(TvelCanvas &ACanvas, int X, int Y) const;

private:
    QPointer<TvelImageList> FImages;
    int FImageIndex = -1;
    TAlignment FImageAlignment = taLeftJustify;
    bool FImageAllwaysEnabled = false;
    int FImageOffset = 0;
};

// A text with an optional prefix in a font of its own and an optional image beside it.
class TvelTextPanel : public TvelImagePanel
{
public:
    explicit TvelTextPanel(TvelComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TvelTextPanel"); }

    QString PrefixText() const { return FPrefixText; }
    void SetPrefixText(const QString &Value);
    TvelFont PrefixFont() const { return FPrefixFont; }
    void SetPrefixFont(const TvelFont &Value);

    void PaintPanel(TvelCanvas &ACanvas) override;

    // The strip the image takes (the whole rectangle when it is centred); empty without an
    // image list or with a negative index.
    virtual TRect GetImageRect() const;
    // What the image leaves for the text; empty beside a centred image.
    virtual TRect GetTextRect() const;

protected:
    // Draws the image centred in GetImageRect, when there is one.
    void PaintImage(TvelCanvas &ACanvas) const;

private:
    QString FPrefixText;
    TvelFont FPrefixFont;
};

// An image and a text beside it.
class TvelGlyphPanel : public TvelImagePanel
{
public:
    using TvelImagePanel::TvelImagePanel;
    QString ClassName() const override { return QStringLiteral("TvelGlyphPanel"); }

    void PaintPanel(TvelCanvas &ACanvas) override;
};

// A panel with a timer of its own that runs UpdateTimerTick every UpdateInterval milliseconds
// while started.
class TvelBaseTimerPanel : public TvelBasePanel
{
public:
    explicit TvelBaseTimerPanel(TvelComponent *AOwner = nullptr);
    ~TvelBaseTimerPanel() override;
    QString ClassName() const override { return QStringLiteral("TvelBaseTimerPanel"); }

    int UpdateInterval() const { return FUpdateInterval; }
    // Takes effect at the next start of the timer.
    void SetUpdateInterval(int Value) { FUpdateInterval = Value; }
    bool UpdateTimerRunning() const;

protected:
    virtual void UpdateTimerTick() {}
    void StartUpdateTimer();
    void StopUpdateTimer();

private:
    TvelTimer *FUpdateTimer;
    int FUpdateInterval = 1000;
};

// The current date and time, repainted every second.
class TvelDateTimePanel : public TvelBaseTimerPanel
{
public:
    explicit TvelDateTimePanel(TvelComponent *AOwner = nullptr);
    ~TvelDateTimePanel() override;
    QString ClassName() const override { return QStringLiteral("TvelDateTimePanel"); }

    // A date-time format of the default locale; initially its short date and long time.
    QString Format() const { return FFormat; }
    void SetFormat(const QString &Value);
    // The text the panel shows now.
    QString DisplayText() const;

    void PaintPanel(TvelCanvas &ACanvas) override;

protected:
    void UpdateTimerTick() override;

private:
    QString FFormat;
};

// Lines that scroll upward one pixel per tick through the panel and wrap around; they are
// drawn once into a picture that starts and ends with an empty line.
class TvelNewsTickerPanel : public TvelBaseTimerPanel
{
public:
    explicit TvelNewsTickerPanel(TvelComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TvelNewsTickerPanel"); }

    bool Active() const { return FActive; }
    // Activating builds the picture and starts scrolling; deactivating stops and keeps the place.
    void SetActive(bool Value);
    QStringList Lines() const { return FLines; }
    // Shown from the next activation or size change on.
    void SetLines(const QStringList &Value) { FLines = Value; }
    // Kept for stored forms; it does not change the scrolling.
    int WaitOnNewLine() const { return FWaitOnNewLine; }
    void SetWaitOnNewLine(int Value) { FWaitOnNewLine = Value; }
    int PosY() const { return FPos_Y; }
    const QImage &TickerBitmap() const { return FBitmap; }

    void PaintPanel(TvelCanvas &ACanvas) override;
    void BarResized() override { BuildTickerBitmap(); }

protected:
    void UpdateTimerTick() override;

private:
    void BuildTickerBitmap();

    QImage FBitmap;
    QStringList FLines;
    bool FActive = false;
    int FWaitOnNewLine = 100;
    int FPos_Y = 0;
};

enum TProgressGradientStyle { gtSolid, gtLeftRight, gtRightLeft, gtTopBottom, gtBottomTop };

// A progress bar between Min and Max, solid navy or a gradient.
class TvelProgressPanel : public TvelBasePanel
{
public:
    using TvelBasePanel::TvelBasePanel;
    QString ClassName() const override { return QStringLiteral("TvelProgressPanel"); }

    double Min() const { return FMin; }
    // Raises Position to the new minimum when it lies below.
    void SetMin(double Value);
    double Max() const { return FMax; }
    // Lowers Position to the new maximum when it lies above.
    void SetMax(double Value);
    double Position() const { return FPosition; }
    // Clamped to Min..Max; Percentage follows.
    void SetPosition(double Value);
    double Percentage() const { return FPercentage; }
    // Clamped to 0..100 (not a number counts as 0); Position follows.
    void SetPercentage(double Value);
    int Offset() const { return FOffset; }
    // A negative offset is stored as 0.
    void SetOffset(int Value);
    // Kept and repainted; the drawing does not depend on it.
    bool Smooth() const { return FSmooth; }
    void SetSmooth(bool Value);
    TColor ColorStart() const { return FColorStart; }
    void SetColorStart(TColor Value);
    TColor ColorEnd() const { return FColorEnd; }
    void SetColorEnd(TColor Value);
    TProgressGradientStyle GradientStyle() const { return FGradientStyle; }
    void SetGradientStyle(TProgressGradientStyle Value);
    int Step() const { return FStep; }
    void SetStep(int Value) { FStep = Value; }
    // Position moves on by Step, or back to 0 (at least Min) when that would pass Max.
    void StepIt();

    void PaintPanel(TvelCanvas &ACanvas) override;

private:
    void UpdatePercentage();

    double FMin = 0;
    double FPosition = 0;
    double FPercentage = 0;
    double FMax = 100;
    int FOffset = 2;
    bool FSmooth = true;
    TColor FColorStart = clHighlight;
    TColor FColorEnd = clWhite;
    TProgressGradientStyle FGradientStyle = gtSolid;
    int FStep = 1;
};

// A text panel that opens a notice with its PopupSettings on a double-click.
class TvelPopupPanel : public TvelTextPanel
{
public:
    explicit TvelPopupPanel(TvelComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TvelPopupPanel"); }

    TvelPopupPanelSettings &PopupSettings() { return FPopupSettings; }
    const TvelPopupPanelSettings &PopupSettings() const { return FPopupSettings; }
    void SetPopupSettings(const TvelPopupPanelSettings &Value) { FPopupSettings = Value; }

    // Opens a notice for the bar's form with PopupSettings.
    TfrmStatusBarPopup *Popup();

    void PaintPanel(TvelCanvas &ACanvas) override;
    // OnDblClick, then the notice when PopupSettings.PopupOnDblClick.
    void DblClick() override;

private:
    TvelPopupPanelSettings FPopupSettings;
};

// The short date and the long time of the default locale, joined by ", ", without a time zone.
QString DefaultDateTimeFormat();

// Registers the six panel kinds by name: text, glyph, date-time, news ticker, progress and popup.
// Start-up calls it once.
void RegisterStatusBarPanelClasses();
