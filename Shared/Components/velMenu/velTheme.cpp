/*
 * Keeps a process-wide list of theme classes and finds one by class name, falling back to the
 * first registered class. CreateTheme builds a theme object through the class it finds.
 * RegisterThemes fills the list in a fixed order and FinalizeThemes empties it, so lookups must
 * follow a registration.
 */
#include "velTheme.h"

#include "velClasses.h"
#include "velThemeCablix.h"
#include "velThemeDefault.h"
#include "velThemeFernholt.h"
#include "velThemeMorvane.h"
#include "velThemeQOR.h"
#include "velThemeQuintrel.h"
#include "velThemeVelmora.h"

#include <QWidget>

namespace {

QList<const TvelThemeClass *> &Registry()
{
    // A function-local static exists on first use, whatever the order of static initialisation.
    static QList<const TvelThemeClass *> registry;
    return registry;
}

} // namespace

const IvelThemedControl *ThemedControl(const QWidget *AWidget)
{
    // Gives null both for a widget that is not a themed control and for a null widget.
    return dynamic_cast<const IvelThemedControl *>(AWidget);
}

QString TvelThemeClass::ColorSchemeExists(const QString &AColorScheme) const
{
    const int index = ColorSchemeIndex(AColorScheme);
    // An index of -1 falls back to scheme 0.
    return ColorScheme(index >= 0 ? index : 0);
}

int TvelThemeClass::ColorSchemeIndex(const QString &AColorScheme) const
{
    for (int i = 0; i < ColorSchemesCount(); ++i)
        if (SameTextAscii(ColorScheme(i), AColorScheme))
            return i;
    return -1;
}

void RegisterTheme(const TvelThemeClass &AThemeClass)
{
    // Compares object addresses. ThemeClass<T>() returns one object per class, so registering a
    // class twice keeps one entry.
    if (!Registry().contains(&AThemeClass))
        Registry().append(&AThemeClass);
}

const TvelThemeClass &FindThemeClass(const QString &AName)
{
    const auto &registry = Registry();
    // Raises before first() is reached on an empty list.
    if (registry.isEmpty())
        RaiseListIndexError(0);
    for (const TvelThemeClass *themeClass : registry)
        if (themeClass->ClassName() == AName)
            return *themeClass;
    return *registry.first();
}

std::unique_ptr<TvelTheme> CreateTheme(const QString &AThemeName, const QString &AColorScheme)
{
    return FindThemeClass(AThemeName).Create(AColorScheme);
}

QList<const TvelThemeClass *> RegisteredThemes()
{
    return Registry();
}

void RegisterThemes()
{
    // The first registered theme is the one an unknown name falls back to.
    RegisterTheme(ThemeClass<TvelThemeDefault>());
    RegisterTheme(ThemeClass<TvelThemeVelmora>());
    RegisterTheme(ThemeClass<TvelThemeCablix>());
    RegisterTheme(ThemeClass<TvelThemeFernholt>());
    RegisterTheme(ThemeClass<TvelThemeQOR>());
    RegisterTheme(ThemeClass<TvelThemeQuintrel>());
    RegisterTheme(ThemeClass<TvelThemeMorvane>());
}

void FinalizeThemes()
{
    Registry().clear();
}
