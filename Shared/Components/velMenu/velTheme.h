#pragma once

#include "velCanvas.h"
#include "velColors.h"
#include "velMenuConsts.h"
#include "velRect.h"

#include <QList>
#include <QPoint>
#include <QString>

#include <memory>

class QWidget;
class TvelComponent;
class TvelTheme;

enum TvelThemedControlKind { tckMenuViewer, tckPopupView, tckToolBar };

// What a theme asks of the control it paints for, handed to it as AvelMenuViewer or as the
// paint record's Toolbar: menu viewers, popup views and toolbars implement it, so the themes
// need not know their classes.
class IvelThemedControl
{
public:
    virtual TvelThemedControlKind ThemedControlKind() const = 0;
    // The control paints its own background under its items.
    virtual bool DrawOwnBackground() const = 0;
    // A number the form gives the control; a theme may paint a control tagged 1 differently.
    virtual qintptr Tag() const = 0;
    // The width of a toolbar button's drop-down part.
    virtual int DropDownWidth() const = 0;

protected:
    ~IvelThemedControl() = default;
};

// The control AWidget as a theme sees it, or none when it is not a themed control.
const IvelThemedControl *ThemedControl(const QWidget *AWidget);

// A theme class as the registry and the look-and-feel controller see it: its name, its colour
// schemes and a way to build a theme object. ThemeClass<T>() gives the one object per class.
class TvelThemeClass
{
public:
    virtual ~TvelThemeClass() = default;
    virtual QString ClassName() const = 0;
    virtual QString ThemeName() const = 0;
    virtual int ColorSchemesCount() const = 0;
    virtual QString ColorScheme(int AIndex) const = 0;
    virtual std::unique_ptr<TvelTheme> Create(const QString &AActiveColorScheme) const = 0;

    // The theme's own spelling of the scheme named AColorScheme (ASCII letters compared without
    // regard to case, other characters exactly), or its first scheme when none matches.
    QString ColorSchemeExists(const QString &AColorScheme) const;
    // The index of the scheme named AColorScheme, compared as above, or -1.
    int ColorSchemeIndex(const QString &AColorScheme) const;
};

// Paints the elements of menus, toolbars, hints, outlook bars and tiles and answers their
// metrics. A theme object keeps the colour scheme it was made with for life.
//
// A concrete theme class T derives from TvelTheme (or another theme) and declares
//   static QString ClassName();                 the name it is registered and found under
//   static QString ThemeName();                 optional; the class name when absent
//   static int ColorSchemesCount();             optional; TvelTheme's answers one scheme,
//   static QString ColorScheme(int AIndex);     "Default"
//   T(const QString &AActiveColorScheme);
//   const TvelThemeClass &ClassType() const override { return ThemeClass<T>(); }
// and overrides every pure operation below. A class answers the static operations of its
// nearest base that declares them, as a derived theme inherits its base's schemes.
class TvelTheme
{
public:
    explicit TvelTheme(const QString &AActiveColorScheme) : FActiveColorScheme(AActiveColorScheme) {}
    virtual ~TvelTheme() = default;
    TvelTheme(const TvelTheme &) = delete;
    TvelTheme &operator=(const TvelTheme &) = delete;

    virtual const TvelThemeClass &ClassType() const = 0;
    QString ActiveColorScheme() const { return FActiveColorScheme; }
    // The index of the active scheme among the class's schemes, or -1.
    int ActiveColorSchemeIndex() const { return ClassType().ColorSchemeIndex(FActiveColorScheme); }

    virtual void PaintMenuBackGround(TvelCanvas &ACanvas, const TRect &ARect, QWidget *AvelMenuViewer, int ARows) = 0;
    // The popup's border in its non-client area.
    virtual void PaintMenuBorder(TvelCanvas &ACanvas, const TRect &ARect) = 0;
    virtual void PaintMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) = 0;
    virtual void PaintSubMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) = 0;
    virtual void PaintSeparatorMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) = 0;
    virtual void PaintToolbarItem(TvelCanvas &, TvelItemPaintData) {}
    virtual void PaintSeparatorToolbarItem(TvelCanvas &, TvelItemPaintData) {}
    // A tile, on its off-screen canvas, already filled with the tile's colour.
    virtual void PaintTile(TvelCanvas &, TvelItemPaintData) {}
    virtual void PaintRootMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) = 0;
    virtual void PaintRootSubMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) = 0;
    virtual void PaintRootSeparatorMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) = 0;
    virtual void PaintColumnSeparator(TvelCanvas &ACanvas, const TRect &ARect) = 0;
    virtual void PaintEmptyMenuSpace(TvelCanvas &ACanvas, TvelItemPaintData APaintData) = 0;
    virtual void PaintHintBackGround(TvelCanvas &, const TRect &) {}
    virtual void PaintHintText(TvelCanvas &, TvelItemPaintData) {}
    virtual TColor OutlookBarBorderColor() { return clDefault; }
    virtual void PaintOutlookBarHeader(TvelCanvas &, TvelItemPaintData) {}
    virtual void PaintOutlookBarGroup(TvelCanvas &, TvelItemPaintData) {}
    virtual void PaintOutlookBarFooter(TvelCanvas &, TvelItemPaintData) {}
    virtual void PaintOutlookBarSplitter(TvelCanvas &, const TRect &) {}
    virtual void PaintOutlookBarSplitterGrip(TvelCanvas &, const QPoint &) {}
    virtual int MenuSpineWidth(TvelCanvas &, const TvelImageList *) { return 0; }
    virtual QPoint MenuPopupOffset(QWidget *AvelMenuViewer) = 0;
    virtual int MenuBorderWidthHorz() = 0;
    virtual int MenuBorderWidthVert() = 0;
    virtual int MenuColumnSeparatorWidth() = 0;
    virtual int MenuItemHeight(TvelCanvas &ACanvas, TvelComponent *AItem) = 0;
    virtual int MenuItemWidth(TvelCanvas &ACanvas, const QString &AText) { return ACanvas.TextWidth(AText); }
    virtual TColor GetSelectionColor(int) { return clNone; }
    virtual TColor GetBackGroundColor() { return clNone; }

    static int ColorSchemesCount() { return 1; }
    static QString ColorScheme(int) { return QStringLiteral("Default"); }

private:
    QString FActiveColorScheme;
};

template <class T> class TvelThemeClassOf final : public TvelThemeClass
{
public:
    QString ClassName() const override { return T::ClassName(); }
    QString ThemeName() const override
    {
        if constexpr (requires { T::ThemeName(); })
            return T::ThemeName();
        else
            return T::ClassName();
    }
    int ColorSchemesCount() const override { return T::ColorSchemesCount(); }
    QString ColorScheme(int AIndex) const override { return T::ColorScheme(AIndex); }
    std::unique_ptr<TvelTheme> Create(const QString &AActiveColorScheme) const override
    {
        return std::make_unique<T>(AActiveColorScheme);
    }
};

template <class T> const TvelThemeClass &ThemeClass()
{
    static const TvelThemeClassOf<T> themeClass;
    return themeClass;
}

// The process-wide theme registry: theme classes in registration order, without duplicates.
// Main thread only.

// Appends AThemeClass unless it is registered already.
void RegisterTheme(const TvelThemeClass &AThemeClass);
// The first registered class whose class name equals AName exactly, else the first registered
// class. An empty registry raises EvelListError.
const TvelThemeClass &FindThemeClass(const QString &AName);
// A theme object of FindThemeClass(AThemeName) with the scheme AColorScheme.
std::unique_ptr<TvelTheme> CreateTheme(const QString &AThemeName, const QString &AColorScheme);
QList<const TvelThemeClass *> RegisteredThemes();
// Registers the library's themes in their fixed order: default, Velmora, Cablix, Fernholt,
// QOR, Quintrel, Morvane. Called once at start-up, before any form is made.
void RegisterThemes();
// Empties the registry (shutdown; tests start afresh with it).
void FinalizeThemes();
