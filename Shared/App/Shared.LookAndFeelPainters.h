#pragma once

// The look-and-feel painters by skin name. A control that names a skin is drawn by the painter
// registered under it, and by the application's style while none is. Main thread only.

#include <QString>

class QStyle;
class QWidget;

// The kinds of look a control can have when it is not drawn natively.
enum class TcxLookAndFeelKind { lfFlat, lfStandard, lfUltraFlat, lfOffice11 };

// The painter registered under that skin name, or null.
QStyle *FindLookAndFeelPainter(const QString &ASkinName);
// Registers APainter under its object name, unless a painter of that name is there already
// (then APainter is deleted). The registry owns the painter from then on.
void RegisterLookAndFeelPainter(QStyle *APainter);
// Removes the painter of that name and deletes it; controls that still use it fall back to the
// application's style.
void UnregisterLookAndFeelPainter(const QString &ASkinName);
// Has AControl drawn by the painter of that skin name, when one is registered.
void SetLookAndFeelSkin(QWidget *AControl, const QString &ASkinName);
