/*
 * Rebuilds the shared theme object when the theme class name or colour scheme changes, then walks
 * the application's windows so every widget implementing IvelLookAndFeel repaints. Each setter
 * returns early on an unchanged value, frees the current theme and builds a new one before
 * notifying.
 */
#include "velLookAndFeel.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

TvelLookAndFeelController::TvelLookAndFeelController(QObject *AOwner) : QObject(AOwner) {}

TvelLookAndFeelController::~TvelLookAndFeelController() = default;

void TvelLookAndFeelController::SetTheme(const QString &Value)
{
    if (Value == FTheme)
        return;
    FTheme = Value;
    // The old theme object is freed before the new one is built, so the two never exist together.
    FMenuTheme.reset();
    // The current scheme name is resolved against the new theme class before the theme is built.
    FColorScheme = FindThemeClass(Value).ColorSchemeExists(FColorScheme);
    FMenuTheme = CreateTheme(Value, FColorScheme);
    NotifyControls();
}

void TvelLookAndFeelController::SetColorScheme(const QString &Value)
{
    // The raw value is compared with the resolved name. A name that the theme class respells
    // therefore rebuilds the theme again each time it is set.
    if (Value == FColorScheme)
        return;
    FColorScheme = FindThemeClass(FTheme).ColorSchemeExists(Value);
    FMenuTheme.reset();
    FMenuTheme = CreateTheme(FTheme, FColorScheme);
    NotifyControls();
}

void TvelLookAndFeelController::NotifyControls()
{
    // QPointer turns a widget destroyed during an earlier Invalidate into null. The dynamic_cast
    // of null then gives null, and the widget is skipped.
    QList<QPointer<QWidget>> widgets;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // A window with a parent (a popup) is reached through its parent's children.
        if (window->parentWidget())
            continue;
        widgets.append(window);
        for (QWidget *child : window->findChildren<QWidget *>())
            widgets.append(child);
    }
    for (const QPointer<QWidget> &widget : widgets)
        if (auto *control = dynamic_cast<IvelLookAndFeel *>(widget.data()))
            control->Invalidate();
}
