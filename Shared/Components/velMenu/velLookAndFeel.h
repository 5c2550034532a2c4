#pragma once

#include "velMenuAnimation.h"
#include "velTheme.h"

#include <QObject>
#include <QString>

#include <memory>

// A control that paints through a look-and-feel controller's theme: the controller asks it to
// repaint when the theme or its colour scheme changes.
class IvelLookAndFeel
{
public:
    virtual void Invalidate() = 0;

protected:
    ~IvelLookAndFeel() = default;
};

// Holds the chosen theme class name and colour scheme name and owns the one theme object built
// from them; menu viewers, toolbars and tiles paint through MenuTheme. Main thread only.
class TvelLookAndFeelController : public QObject
{
public:
    explicit TvelLookAndFeelController(QObject *AOwner = nullptr);
    ~TvelLookAndFeelController() override;

    // The slide directions of the popup animation; read when a popup opens.
    TvelAnimationDirection AnimationDirection() const { return FAnimationDirection; }
    void SetAnimationDirection(TvelAnimationDirection Value) { FAnimationDirection = Value; }
    // Popups fade in rather than slide; read when a popup opens.
    bool Blend() const { return FBlend; }
    void SetBlend(bool Value) { FBlend = Value; }
    // The theme class name as it was set, known or not.
    QString Theme() const { return FTheme; }
    // A new name rebuilds the theme object (an unknown name gives the first registered theme),
    // keeps the colour scheme in the new theme's spelling or takes its first scheme, and asks
    // every control that paints through a controller to repaint.
    void SetTheme(const QString &Value);
    // The scheme as the current theme class spells it.
    QString ColorScheme() const { return FColorScheme; }
    // A new name (compared exactly) rebuilds the theme object with the theme's spelling of the
    // scheme, or its first scheme when it has none of that name, and asks for repaints.
    void SetColorScheme(const QString &Value);
    // Stored only.
    bool Native() const { return FNative; }
    void SetNative(bool Value) { FNative = Value; }
    // The current theme object; none until a theme or scheme is first set.
    TvelTheme *MenuTheme() const { return FMenuTheme.get(); }

private:
    // Every widget of every window that implements IvelLookAndFeel repaints.
    void NotifyControls();

    std::unique_ptr<TvelTheme> FMenuTheme;
    TvelAnimationDirection FAnimationDirection = adRight | adDown;
    bool FBlend = true;
    QString FColorScheme;
    bool FNative = true;
    QString FTheme;
};
