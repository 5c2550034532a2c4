/*
 * Checks the theme registry, per-class metadata, colour-scheme lookup and the look-and-feel
 * controller, using fake themes whose painting is TRecordingTheme's. The ThemeRegistry fixture
 * finalizes the global registry, registers four fakes in a fixed order before each case and
 * finalizes again after, so TFakeDefault, registered first, is the fallback for unknown names.
 * ThemeClass<T> exposes a type's static ClassName, ThemeName and scheme members; a fake that lacks
 * one gets the base's or, for ThemeName, the class name. TProbe widgets count the repaint requests
 * the controller sends whenever it rebuilds its theme.
 */
#include "velTheme.h"
#include "QtPrinters.h"
#include "RecordingTheme.h"
#include "velLookAndFeel.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Stand-ins for the library's themes: names and schemes as the registry and the controller
// see them; painting is the recording theme's.
class TFakeDefault : public TRecordingTheme
{
public:
    using TRecordingTheme::TRecordingTheme;
    // Declares no scheme members, so it has TRecordingTheme's single scheme "Default".
    static QString ClassName() { return QStringLiteral("TFakeDefault"); }
    static QString ThemeName() { return QStringLiteral("Default Theme"); }
    const TvelThemeClass &ClassType() const override { return ThemeClass<TFakeDefault>(); }
};

class TFakeVelmora : public TRecordingTheme
{
public:
    using TRecordingTheme::TRecordingTheme;
    static QString ClassName() { return QStringLiteral("TFakeVelmora"); }
    static QString ThemeName() { return QStringLiteral("Office 2010 Theme"); }
    // Five schemes; ColorScheme uses QStringList::value, so an index outside 0 to 4 gives an empty
    // string.
    static int ColorSchemesCount() { return 5; }
    static QString ColorScheme(int AIndex)
    {
        static const QStringList schemes = {QStringLiteral("Blue"), QStringLiteral("Black"), QStringLiteral("Silver"),
                                            QStringLiteral("Green"), QStringLiteral("Gray")};
        return schemes.value(AIndex);
    }
    const TvelThemeClass &ClassType() const override { return ThemeClass<TFakeVelmora>(); }
};

// Inherits the five schemes; its name extends the base's.
class TFakeQOR : public TFakeVelmora
{
public:
    using TFakeVelmora::TFakeVelmora;
    static QString ClassName() { return QStringLiteral("TFakeQOR"); }
    // Appends "QOR" directly to the base's theme name, with no space.
    static QString ThemeName() { return TFakeVelmora::ThemeName() + QStringLiteral("QOR"); }
    const TvelThemeClass &ClassType() const override { return ThemeClass<TFakeQOR>(); }
};

// No ThemeName of its own, and a scheme with a letter outside ASCII.
class TFakeNamed : public TRecordingTheme
{
public:
    using TRecordingTheme::TRecordingTheme;
    // Without a ThemeName of its own, its class reports the class name as theme name.
    static QString ClassName() { return QStringLiteral("TFakeNamed"); }
    static int ColorSchemesCount() { return 2; }
    // Any index other than 0 gives the second scheme.
    static QString ColorScheme(int AIndex) { return AIndex == 0 ? QStringLiteral("Skin 1") : QStringLiteral("Grün"); }
    const TvelThemeClass &ClassType() const override { return ThemeClass<TFakeNamed>(); }
};

class ThemeRegistry : public ::testing::Test
{
protected:
    // Finalizing first drops whatever an earlier test left, so the registry holds exactly these
    // four in this order.
    void SetUp() override
    {
        FinalizeThemes();
        RegisterTheme(ThemeClass<TFakeDefault>());
        RegisterTheme(ThemeClass<TFakeVelmora>());
        RegisterTheme(ThemeClass<TFakeQOR>());
        RegisterTheme(ThemeClass<TFakeNamed>());
    }
    void TearDown() override { FinalizeThemes(); }
};

// A control that paints through a controller and counts the requests to repaint.
class TProbe : public QWidget, public IvelLookAndFeel
{
public:
    using QWidget::QWidget;
    // Counts the request and schedules a repaint.
    void Invalidate() override
    {
        ++Invalidated;
        update();
    }
    int Invalidated = 0;
};

// Empty string when the controller has no theme yet.
QString ClassOf(const TvelLookAndFeelController &AController)
{
    return AController.MenuTheme() ? AController.MenuTheme()->ClassType().ClassName() : QString();
}

} // namespace

TEST_F(ThemeRegistry, KeepsTheOrderOfRegistrationWithoutDuplicates)
{
    // Registering a class already present neither adds a second entry nor moves it.
    RegisterTheme(ThemeClass<TFakeVelmora>());
    QStringList names;
    for (const TvelThemeClass *themeClass : RegisteredThemes())
        names << themeClass->ClassName();
    EXPECT_EQ(QStringList({QStringLiteral("TFakeDefault"), QStringLiteral("TFakeVelmora"), QStringLiteral("TFakeQOR"),
                           QStringLiteral("TFakeNamed")}),
              names);

    EXPECT_EQ(QStringLiteral("Office 2010 ThemeQOR"), ThemeClass<TFakeQOR>().ThemeName());
    EXPECT_EQ(QStringLiteral("TFakeNamed"), ThemeClass<TFakeNamed>().ThemeName()); // the class name
    EXPECT_EQ(5, ThemeClass<TFakeQOR>().ColorSchemesCount());
    EXPECT_EQ(QStringLiteral("Gray"), ThemeClass<TFakeQOR>().ColorScheme(4));
    EXPECT_EQ(1, ThemeClass<TRecordingTheme>().ColorSchemesCount());
    // The single-scheme base still answers "Default" for index 3, beyond its count of 1.
    EXPECT_EQ(QStringLiteral("Default"), ThemeClass<TRecordingTheme>().ColorScheme(3));
}

TEST_F(ThemeRegistry, FindsClassesByExactNameAndFallsBackToTheFirst)
{
    struct Case
    {
        const char *Name;
        const char *Expected;
    };
    const Case cases[] = {
        {"TFakeQOR", "TFakeQOR"},
        {"tfakeqor", "TFakeDefault"}, // names are compared with case
        {"TvelThemeOffice2010QOR", "TFakeDefault"},
        {"", "TFakeDefault"},
        {"TFakeNamed", "TFakeNamed"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QString::fromUtf8(c.Expected), FindThemeClass(QString::fromUtf8(c.Name)).ClassName()) << c.Name;

    // Silver is at index 2 of the five schemes, which ActiveColorSchemeIndex reports.
    const auto theme = CreateTheme(QStringLiteral("TFakeQOR"), QStringLiteral("Silver"));
    EXPECT_EQ(QStringLiteral("TFakeQOR"), theme->ClassType().ClassName());
    EXPECT_EQ(QStringLiteral("Silver"), theme->ActiveColorScheme());
    EXPECT_EQ(2, theme->ActiveColorSchemeIndex());
    EXPECT_EQ(QStringLiteral("TFakeDefault"),
              CreateTheme(QStringLiteral("TNoSuchTheme"), QString())->ClassType().ClassName());

    // With the registry empty there is no first class to fall back to, so lookup and creation
    // throw EvelListError.
    FinalizeThemes();
    EXPECT_THROW(FindThemeClass(QStringLiteral("TFakeQOR")), EvelListError);
    EXPECT_THROW(CreateTheme(QStringLiteral("TFakeQOR"), QString()), EvelListError);
}

TEST_F(ThemeRegistry, ColorSchemesAreFoundWithoutRegardToAsciiCase)
{
    struct Case
    {
        const TvelThemeClass &Class;
        const char *Name;
        int Index;
        const char *Exists;
    };
    // ColorSchemeIndex gives -1 when nothing matches; ColorSchemeExists returns the theme's own
    // spelling on a match and otherwise the first scheme.
    const Case cases[] = {
        {ThemeClass<TFakeVelmora>(), "gray", 4, "Gray"},
        {ThemeClass<TFakeVelmora>(), "GREEN", 3, "Green"},
        {ThemeClass<TFakeVelmora>(), "Blue", 0, "Blue"},
        {ThemeClass<TFakeVelmora>(), "", -1, "Blue"},
        {ThemeClass<TFakeVelmora>(), "Default", -1, "Blue"},
        {ThemeClass<TFakeVelmora>(), "Gray ", -1, "Blue"}, // lengths must match
        {ThemeClass<TFakeNamed>(), "GRüN", 1, "Grün"},
        {ThemeClass<TFakeNamed>(), "GRÜN", -1, "Skin 1"}, // only ASCII letters fold
        {ThemeClass<TFakeDefault>(), "default", 0, "Default"},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.Name);
        EXPECT_EQ(c.Index, c.Class.ColorSchemeIndex(name)) << c.Name;
        EXPECT_EQ(QString::fromUtf8(c.Exists), c.Class.ColorSchemeExists(name)) << c.Name;
    }
}

TEST_F(ThemeRegistry, ControllerRebuildsItsThemeWhenANameChangesAndAsksEveryControlToRepaint)
{
    // Probes sit at several depths: nested under a panel, a direct child, a tool window child, and
    // a separate top-level window.
    QWidget window;
    QWidget panel(&window);
    auto *nested = new TProbe(&panel); // not a direct child of the window
    auto *direct = new TProbe(&window);
    auto *popup = new TProbe(&window); // a window of its own, child of the window
    popup->setWindowFlags(Qt::Tool);
    TProbe other; // another top-level window

    TvelLookAndFeelController controller;
    // Defaults: animation right and down, blending and native on, and no theme until a name is
    // set.
    EXPECT_EQ(adRight | adDown, controller.AnimationDirection());
    EXPECT_TRUE(controller.Blend());
    EXPECT_TRUE(controller.Native());
    EXPECT_EQ(nullptr, controller.MenuTheme());

    // Each rebuild constructs one TRecordingTheme, so the change in this count is the number of
    // rebuilds.
    const auto created = [] { return TRecordingTheme::CreatedCount(); };
    struct Step
    {
        const char *What;
        std::function<void()> Change;
        const char *Theme;
        const char *Scheme;
        const char *Class;
        int Rebuilds;
    };
    const Step steps[] = {
        // As a stored form loads: an unknown theme name gives the first theme, then the stored
        // scheme "Default" is already the scheme.
        {"stored theme", [&] { controller.SetTheme(QStringLiteral("TvelThemeOffice2010QOR")); },
         "TvelThemeOffice2010QOR", "Default", "TFakeDefault", 1},
        {"stored scheme", [&] { controller.SetColorScheme(QStringLiteral("Default")); }, "TvelThemeOffice2010QOR",
         "Default", "TFakeDefault", 0},
        // The product theme has no "Default": its first scheme.
        {"product theme", [&] { controller.SetTheme(QStringLiteral("TFakeQOR")); }, "TFakeQOR", "Blue", "TFakeQOR", 1},
        {"scheme in capitals", [&] { controller.SetColorScheme(QStringLiteral("GREEN")); }, "TFakeQOR", "Green",
         "TFakeQOR", 1},
        {"unknown scheme", [&] { controller.SetColorScheme(QStringLiteral("Purple")); }, "TFakeQOR", "Blue", "TFakeQOR",
         1},
        {"same scheme", [&] { controller.SetColorScheme(QStringLiteral("Blue")); }, "TFakeQOR", "Blue", "TFakeQOR", 0},
        // The first comparison is exact, so another spelling rebuilds, and reads back the theme's.
        {"other spelling", [&] { controller.SetColorScheme(QStringLiteral("blue")); }, "TFakeQOR", "Blue", "TFakeQOR",
         1},
        {"blend", [&] { controller.SetBlend(false); }, "TFakeQOR", "Blue", "TFakeQOR", 0},
        {"directions", [&] { controller.SetAnimationDirection(adLeft); }, "TFakeQOR", "Blue", "TFakeQOR", 0},
        {"native", [&] { controller.SetNative(false); }, "TFakeQOR", "Blue", "TFakeQOR", 0},
        // A scheme the new theme has, in any case, survives a change of theme.
        {"theme keeps scheme", [&] { controller.SetColorScheme(QStringLiteral("silver")); }, "TFakeQOR", "Silver",
         "TFakeQOR", 1},
        {"to a base theme", [&] { controller.SetTheme(QStringLiteral("TFakeVelmora")); }, "TFakeVelmora", "Silver",
         "TFakeVelmora", 1},
        {"to one scheme", [&] { controller.SetTheme(QStringLiteral("TFakeDefault")); }, "TFakeDefault", "Default",
         "TFakeDefault", 1},
    };
    for (const Step &step : steps) {
        const int before = created();
        const int invalidated = nested->Invalidated;
        step.Change();
        EXPECT_EQ(QString::fromUtf8(step.Theme), controller.Theme()) << step.What;
        EXPECT_EQ(QString::fromUtf8(step.Scheme), controller.ColorScheme()) << step.What;
        EXPECT_EQ(QString::fromUtf8(step.Class), ClassOf(controller)) << step.What;
        // After every step the theme object's active scheme matches the controller's.
        EXPECT_EQ(controller.ColorScheme(), controller.MenuTheme()->ActiveColorScheme()) << step.What;
        EXPECT_EQ(step.Rebuilds, created() - before) << step.What;
        // Each rebuild is one request to repaint, to every control at any depth.
        EXPECT_EQ(step.Rebuilds, nested->Invalidated - invalidated) << step.What;
    }
    // The other three probes receive the same number of requests as the nested one, including the
    // unrelated top-level window.
    EXPECT_EQ(nested->Invalidated, direct->Invalidated);
    EXPECT_EQ(nested->Invalidated, popup->Invalidated);
    EXPECT_EQ(nested->Invalidated, other.Invalidated);
    EXPECT_EQ(adLeft, controller.AnimationDirection());
    EXPECT_FALSE(controller.Blend());
    EXPECT_FALSE(controller.Native());
}

TEST_F(ThemeRegistry, ControllerWithoutAThemeToMakeKeepsNone)
{
    TvelLookAndFeelController controller;
    // The theme name is still empty, so the first theme is made; it has no Silver, so the scheme
    // becomes Default.
    controller.SetColorScheme(QStringLiteral("Silver")); // an empty theme name: the first theme
    EXPECT_EQ(QStringLiteral("TFakeDefault"), ClassOf(controller));
    EXPECT_EQ(QStringLiteral("Default"), controller.ColorScheme());

    FinalizeThemes();
    // SetTheme stores the name and drops the old theme before creation throws, leaving no theme
    // and the new name.
    EXPECT_THROW(controller.SetTheme(QStringLiteral("TFakeQOR")), EvelListError);
    EXPECT_EQ(nullptr, controller.MenuTheme()); // the old theme is gone, no new one was made
    EXPECT_EQ(QStringLiteral("TFakeQOR"), controller.Theme());
}

TEST(ItemPaintData, StartsEmptyAndInitKeepsTheFontAndPicture)
{
    TvelItemPaintData data;
    EXPECT_FALSE(data.Enabled);
    EXPECT_EQ(0, data.ImageIndex);
    EXPECT_EQ(nullptr, data.Images);
    EXPECT_EQ(TRect(), data.ItemRect);

    data.FontName = QStringLiteral("Tahoma");
    data.FontStyle = fsBold;
    data.Picture = QImage(2, 2, QImage::Format_RGB32);
    data.Caption = QStringLiteral("Old");
    data.Lighten = 7;
    // InitItemPaintData resets flags, sizes, caption and Lighten, but keeps FontName, FontStyle
    // and Picture as they were.
    InitItemPaintData(data);
    EXPECT_TRUE(data.Enabled);
    EXPECT_TRUE(data.IsRootItem);
    EXPECT_TRUE(data.ShowMenuCaptions && data.ShowMenuImages && data.ShowMenuNumbers);
    EXPECT_FALSE(data.ShowDropDownArrows || data.ShowSpine);
    EXPECT_TRUE(data.Collapsed);
    EXPECT_EQ(10, data.FontSize);
    EXPECT_EQ(0, data.ImageIndex);
    EXPECT_EQ(0, data.Lighten);
    EXPECT_TRUE(data.Caption.isEmpty());
    EXPECT_EQ(QStringLiteral("Tahoma"), data.FontName);
    EXPECT_EQ(unsigned(fsBold), data.FontStyle);
    EXPECT_FALSE(data.Picture.isNull());
}
