#pragma once

#include "Shared.LookAndFeelPainters.h"
#include "velColors.h"
#include "velRect.h"

#include <QProxyStyle>
#include <QString>

class QPainter;
class QStyleOption;

enum class TcxLookAndFeelStyle { lfsFlat, lfsStandard, lfsUltraFlat, lfsNative, lfsOffice11, lfsSkin };

enum class TcxButtonState { cxbsDefault, cxbsNormal, cxbsHot, cxbsPressed, cxbsDisabled };

// The product look of the client's controls, published under the skin name "QORStyle": a flat
// look over Fusion with grey 1-pixel borders and white button frames (two on the default button).
// A control takes it with SetLookAndFeelSkin(control, "QORStyle"); the button face is the
// control's palette Button colour and its text ButtonText. Main thread only.
class TQORStylePainter : public QProxyStyle
{
    Q_OBJECT
public:
    TQORStylePainter();

    virtual QString LookAndFeelName() const;
    virtual TcxLookAndFeelStyle LookAndFeelStyle() const;
    virtual TColor DefaultTabsBackgroundColor() const;
    virtual TColor DefaultRootTabsBackgroundColor() const;
    // The flat border of a control: a 1-pixel grey frame on all four sides of R.
    virtual void DrawBorder(QPainter *ACanvas, const TRect &R) const;
    // White frames only: two nested ones for the default state, one for every other state.
    virtual void DrawButtonBorder(QPainter *ACanvas, const TRect &R, TcxButtonState AState) const;
    virtual TColor ToggleSwitchToggleColor(bool AChecked) const;
    virtual TColor LayoutControlEmptyAreaColor() const;
    virtual TColor BorderHighlightColor() const;

    // The state a button is drawn in: disabled, pressed, hot, default (or focused), else normal.
    static TcxButtonState ButtonState(const QStyleOption *AOption);

    void drawPrimitive(PrimitiveElement AElement, const QStyleOption *AOption, QPainter *APainter,
                       const QWidget *AWidget = nullptr) const override;
    int pixelMetric(PixelMetric AMetric, const QStyleOption *AOption = nullptr,
                    const QWidget *AWidget = nullptr) const override;
};

// Makes the one "QORStyle" painter and registers it; the application owns it (it is a child of
// the QApplication, which must exist). A second call keeps the first painter.
void RegisterQORStylePainter();
// Removes the "QORStyle" painter from the registry and deletes it; controls still using it fall
// back to the application's style.
void UnregisterQORStylePainter();
