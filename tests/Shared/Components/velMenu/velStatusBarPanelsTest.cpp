/*
 * Tests for the status bar panel kinds: how they are registered in the panel class registry, how
 * progress values are kept in range, and how the progress bar, ticker, clock, text, glyph and
 * popup panels paint. They also cover how a popup panel reacts to a double click. Painting tests
 * add panels to a bar on a form with BarOnForm's Add and read pixels from its Picture. Timing
 * tests move a TvelManualClock forward with Advance instead of waiting. Image lists come from
 * OneImage and are held by the test through unique_ptr, while panels are given only raw pointers.
 */
#include "velStatusBarPanels.h"
#include "velMenuUtils.h"
#include "velStatusBarClock.h"

#include "PaintTestSupport.h"
#include "StatusBarFixture.h"

#include <QLabel>
#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;
using namespace StatusBarTest;
using PaintTest::PixelAt;

namespace {

// Colour expected for a solid progress bar and for a prefix's default font.
constexpr TColor Navy = 0x800000;
// Fill colour given to panels, so their unpainted pixels can be told apart from bar, image and
// frame pixels.
constexpr TColor Fill = 0xC0FFC0;
// Ultra-flat frame colour set on the bar, checked at each panel's left edge.
constexpr TColor Frame = 0x008000;

// A list with one 12 x 12 image of AColor.
std::unique_ptr<TvelImageList> OneImage(TColor AColor)
{
    // Returns the list through unique_ptr so the test decides when it is freed; the text panel
    // test relies on this to free it early.
    auto list = std::make_unique<TvelImageList>(12, 12);
    QImage image(12, 12, QImage::Format_ARGB32);
    image.fill(ColorToQColor(AColor));
    list->Add(image);
    return list;
}

// Restores the default locale when it goes.
struct ScopedLocale
{
    // Saved is constructed before the body runs, so it holds the previous default locale when the
    // new one is set.
    explicit ScopedLocale(const QLocale &ALocale) { QLocale::setDefault(ALocale); }
    ~ScopedLocale() { QLocale::setDefault(Saved); }
    QLocale Saved;
};

} // namespace

TEST(StatusBarPanels, StartUpRegistersTheSixKindsInOrder)
{
    // Clears the registry first, so the expected names do not depend on registrations made
    // elsewhere.
    PanelClasses().Clear();
    RegisterStatusBarPanelClasses();
    RegisterStatusBarPanelClasses(); // once is enough; a second call adds nothing
    const QStringList names = {u"TvelTextPanel"_s,       u"TvelGlyphPanel"_s,    u"TvelDateTimePanel"_s,
                               u"TvelNewsTickerPanel"_s, u"TvelProgressPanel"_s, u"TvelPopupPanel"_s};
    EXPECT_EQ(names, PanelClasses().Names());
    TvelComponent owner;
    for (const QString &name : names) {
        // Each registered name creates a panel of that class with the given owner.
        TvelBasePanel *panel = PanelClasses().Create(name, &owner);
        ASSERT_NE(nullptr, panel) << name.toStdString();
        EXPECT_EQ(name, panel->ClassName());
        EXPECT_EQ(&owner, panel->Owner());
    }
    // A name that was never registered gives no panel.
    EXPECT_EQ(nullptr, PanelClasses().Create(u"TvelStatusBar"_s, &owner));
}

TEST(StatusBarPanels, ProgressValuesKeepPositionAndPercentageInStepFromTheMinimum)
{
    using Setup = std::function<void(TvelProgressPanel &)>;
    struct Row
    {
        const char *Name;
        Setup Act;
        double Min, Max, Position, Percentage;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Position and percentage stay tied through the minimum. For example, with min 20 and max 120,
    // position 70 is (70 − 20) / 100 = 50 %, and 25 % is 20 + 25 = 45. Values past either end are
    // clamped.
    const Row rows[] = {
        {"new", [](TvelProgressPanel &) {}, 0, 100, 0, 0},
        {"percentage 50", [](TvelProgressPanel &p) { p.SetPercentage(50); }, 0, 100, 50, 50},
        {"position beyond the maximum", [](TvelProgressPanel &p) { p.SetPosition(150); }, 0, 100, 100, 100},
        {"position below the minimum", [](TvelProgressPanel &p) { p.SetPosition(-5); }, 0, 100, 0, 0},
        {"percentage above 100", [](TvelProgressPanel &p) { p.SetPercentage(250); }, 0, 100, 100, 100},
        {"percentage not a number",
         [nan](TvelProgressPanel &p) {
             p.SetPercentage(40);
             // A NaN percentage does not keep the earlier 40: it resets both values to the
             // minimum.
             p.SetPercentage(nan);
         },
         0, 100, 0, 0},
        {"minimum 20: position 70 is half way",
         [](TvelProgressPanel &p) {
             p.SetMax(120);
             p.SetMin(20);
             p.SetPosition(70);
         },
         20, 120, 70, 50},
        {"minimum 20: a quarter is position 45",
         [](TvelProgressPanel &p) {
             p.SetMax(120);
             p.SetMin(20);
             p.SetPercentage(25);
         },
         20, 120, 45, 25},
        {"percentage 0 goes to the minimum",
         [](TvelProgressPanel &p) {
             p.SetMin(10);
             p.SetPosition(60);
             p.SetPercentage(0);
         },
         10, 100, 10, 0},
        {"a lower maximum pulls the position down",
         [](TvelProgressPanel &p) {
             p.SetPosition(80);
             p.SetMax(60);
         },
         0, 60, 60, 100},
        {"a higher minimum pushes the position up",
         [](TvelProgressPanel &p) {
             p.SetPosition(10);
             p.SetMin(30);
         },
         30, 100, 30, 0},
        {"step", [](TvelProgressPanel &p) { p.StepIt(); }, 0, 100, 1, 1},
        {"a step past the maximum wraps to 0",
         [](TvelProgressPanel &p) {
             // The default step is 1. One step from the maximum, 100, wraps back to the minimum: 0
             // by default, 10 when the minimum is 10.
             p.SetPosition(100);
             p.StepIt();
         },
         0, 100, 0, 0},
        {"and to the minimum when that is higher",
         [](TvelProgressPanel &p) {
             p.SetMin(10);
             p.SetPosition(100);
             p.StepIt();
         },
         10, 100, 10, 0},
    };
    for (const Row &row : rows) {
        TvelProgressPanel panel;
        row.Act(panel);
        EXPECT_DOUBLE_EQ(row.Min, panel.Min()) << row.Name;
        EXPECT_DOUBLE_EQ(row.Max, panel.Max()) << row.Name;
        EXPECT_DOUBLE_EQ(row.Position, panel.Position()) << row.Name;
        EXPECT_DOUBLE_EQ(row.Percentage, panel.Percentage()) << row.Name;
    }
    TvelProgressPanel panel;
    // A negative offset is clamped to 0.
    panel.SetOffset(-3);
    EXPECT_EQ(0, panel.Offset());
}

TEST(StatusBarPanels, ProgressBarCoversItsShareOfTheInnerWidth)
{
    struct Row
    {
        const char *Name;
        int Width;
        double Percentage;
        TProgressGradientStyle Style;
        int LastColumn; // the last painted column; -1: no bar
    };
    // A panel of width 100 has a rectangle from x = 1 to 98; with the offset 2 the inner width
    // is 94 from x = 3.
    const Row rows[] = {
        {"solid, 50 %: 47, the fill leaves out its right edge", 100, 50, gtSolid, 3 + 45},
        {"gradient, 50 %: its lines include both edges", 100, 50, gtLeftRight, 3 + 46},
        {"46.5 rounds to the even 46", 99, 50, gtSolid, 3 + 44},
        {"full", 100, 100, gtLeftRight, 3 + 93},
        {"a bar of one column is not drawn", 100, 1, gtLeftRight, -1},
        {"nothing at 0 %", 100, 0, gtSolid, -1},
    };
    for (const Row &row : rows) {
        BarOnForm f(300);
        f.Bar->SetUltraFlatColor(Frame);
        auto *progress = f.Add<TvelProgressPanel>(row.Width);
        progress->SetFillColor(Fill);
        progress->SetColorStart(RGB(255, 0, 0));
        progress->SetColorEnd(RGB(0, 0, 255));
        progress->SetGradientStyle(row.Style);
        progress->SetPercentage(row.Percentage);
        const QImage image = f.Picture();
        // Row 9 is in the middle of the panel height. Column 1 is the frame and column 2 is inside
        // the offset, so neither belongs to the bar.
        EXPECT_EQ(Frame, PixelAt(image, 1, 9)) << row.Name;
        EXPECT_EQ(Fill, PixelAt(image, 2, 9)) << row.Name; // inside the offset
        if (row.LastColumn < 0) {
            EXPECT_EQ(Fill, PixelAt(image, 3, 9)) << row.Name;
            continue;
        }
        const TColor first = PixelAt(image, 3, 9);
        const TColor last = PixelAt(image, row.LastColumn, 9);
        EXPECT_NE(Fill, last) << row.Name;
        EXPECT_EQ(Fill, PixelAt(image, row.LastColumn + 1, 9)) << row.Name;
        // The bar runs down from row 3; row 2 is still inside the offset.
        EXPECT_EQ(Fill, PixelAt(image, 10, 2)) << row.Name; // above the bar, inside the offset
        EXPECT_NE(Fill, PixelAt(image, 10, 3)) << row.Name;
        EXPECT_NE(Fill, PixelAt(image, 10, 15)) << row.Name;
        if (row.Style == gtSolid) {
            // Navy, whatever the start colour says.
            EXPECT_EQ(Navy, first) << row.Name;
            EXPECT_EQ(Navy, last) << row.Name;
        } else {
            EXPECT_EQ(RGB(255, 0, 0), first) << row.Name;
            // The last gradient column's colour is computed by GradientColorAt from the bar's
            // first and last columns and the colour ends.
            EXPECT_EQ(GradientColorAt(3, 3 + static_cast<int>(row.Percentage * 94 / 100) - 1, row.LastColumn,
                                      RGB(255, 0, 0), RGB(0, 0, 255)),
                      last)
                << row.Name;
        }
    }

    // Top to bottom and its reverse run down the rows.
    for (TProgressGradientStyle style : {gtTopBottom, gtBottomTop}) {
        BarOnForm f(300);
        auto *progress = f.Add<TvelProgressPanel>(100);
        progress->SetColorStart(RGB(255, 0, 0));
        progress->SetColorEnd(RGB(0, 0, 255));
        progress->SetGradientStyle(style);
        progress->SetPercentage(100);
        const QImage image = f.Picture();
        const TColor top = style == gtTopBottom ? RGB(255, 0, 0) : RGB(0, 0, 255);
        EXPECT_EQ(top, PixelAt(image, 50, 3)) << style;
        EXPECT_EQ(GradientColorAt(3, 16, 15, style == gtTopBottom ? RGB(255, 0, 0) : RGB(0, 0, 255),
                                  style == gtTopBottom ? RGB(0, 0, 255) : RGB(255, 0, 0)),
                  PixelAt(image, 50, 15))
            << style;
    }
}

TEST(StatusBarPanels, TheTickerScrollsOnePixelPerTickAndWrapsAfterItsPicture)
{
    TvelManualClock clock;
    BarOnForm f(300);
    // The ticker shows three lines; it advances by UpdateInterval, 50 ms here.
    auto *ticker = f.Add<TvelNewsTickerPanel>(200);
    ticker->SetFillColor(Fill);
    ticker->SetLines({u"Milk collected"_s, u"Robot 2 cleaning"_s, u"Feed ordered"_s});
    EXPECT_EQ(50, ticker->UpdateInterval());
    EXPECT_FALSE(ticker->UpdateTimerRunning());
    // The picture is built only on activation, so it is null before SetActive.
    EXPECT_TRUE(ticker->TickerBitmap().isNull()); // not built before activation

    ticker->SetActive(true);
    // Three lines and an empty one before and after, each as high as the panel (17).
    EXPECT_EQ(QSize(198, 85), ticker->TickerBitmap().size());
    EXPECT_EQ(Fill, QColorToColor(ticker->TickerBitmap().pixelColor(100, 8)));

    struct Row
    {
        int Milliseconds;
        int PosY;
    };
    // Traced: 49 ms gives no step and the 50th ms gives row 1. Another 500 ms reaches 11, and 73
    // steps more reach 84, the last of 85 rows. The next step wraps to 0, then 1.
    const Row rows[] = {{49, 0}, {1, 1}, {500, 11}, {50 * 73, 84}, {50, 0}, {50, 1}};
    for (const Row &row : rows) {
        clock.Advance(row.Milliseconds);
        EXPECT_EQ(row.PosY, ticker->PosY()) << clock.Elapsed();
    }

    // A new interval waits for the next activation; deactivating keeps the place.
    ticker->SetUpdateInterval(100);
    clock.Advance(50);
    EXPECT_EQ(2, ticker->PosY());
    ticker->SetActive(false);
    clock.Advance(1000);
    EXPECT_EQ(2, ticker->PosY());
    ticker->SetActive(true);
    clock.Advance(50);
    EXPECT_EQ(2, ticker->PosY());
    clock.Advance(50);
    EXPECT_EQ(3, ticker->PosY());

    // Near the wrap the panel shows the picture's last rows and then the fill colour.
    clock.Advance(100 * 77);
    ASSERT_EQ(80, ticker->PosY());
    const QImage image = f.Picture();
    for (int y = 1; y < 18; ++y)
        EXPECT_EQ(Fill, PixelAt(image, 150, y)) << y;
}

TEST(StatusBarPanels, TheClockShowsTheLocalesShortDateAndLongTime)
{
    // The manual clock starts from a fixed date and time, so the expected texts are exact.
    TvelManualClock clock(QDateTime(QDate(2024, 3, 15), QTime(9, 30, 5)));
    struct Row
    {
        QLocale Locale;
        QString Text;
    };
    const Row rows[] = {
        {QLocale(QLocale::German, QLocale::Germany), u"15.03.24, 09:30:05"_s},
        {QLocale(QLocale::Dutch, QLocale::Netherlands), u"15-03-2024, 09:30:05"_s},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), u"15/03/2024, 09:30:05"_s},
    };
    for (const Row &row : rows) {
        // The locale is set before the panel is built; the failure message shows the format the
        // panel chose.
        ScopedLocale locale(row.Locale);
        TvelDateTimePanel panel;
        EXPECT_EQ(row.Text, panel.DisplayText()) << panel.Format().toStdString();
    }

    ScopedLocale locale(QLocale(QLocale::German, QLocale::Germany));
    BarOnForm f(300);
    auto *panel = f.Add<TvelDateTimePanel>(150);
    // A panel on a bar starts its timer, so one second on the clock changes the seconds shown.
    EXPECT_TRUE(panel->UpdateTimerRunning());
    clock.Advance(1000);
    EXPECT_EQ(u"15.03.24, 09:30:06"_s, panel->DisplayText());
    // An explicit format replaces the locale's short date and long time.
    panel->SetFormat(u"HH:mm"_s);
    EXPECT_EQ(u"09:30"_s, panel->DisplayText());
}

TEST(StatusBarPanels, TextAndImageShareThePanel)
{
    auto images = OneImage(RGB(255, 0, 0));
    struct Row
    {
        const char *Name;
        bool WithImages;
        int ImageIndex;
        TAlignment ImageAlignment;
        TRect Image, Text;
    };
    // The panel's rectangle runs from x = 1 to 99.
    const Row rows[] = {
        {"no image list", false, 0, taLeftJustify, {}, {1, 1, 99, 18}},
        {"a new panel's index -1 shows no image", true, -1, taLeftJustify, {}, {1, 1, 99, 18}},
        {"image on the left", true, 0, taLeftJustify, {1, 1, 16, 18}, {16, 1, 99, 18}},
        {"image on the right", true, 0, taRightJustify, {84, 1, 99, 18}, {1, 1, 84, 18}},
        {"a centred image leaves no room for text", true, 0, taCenter, {1, 1, 99, 18}, {}},
    };
    for (const Row &row : rows) {
        BarOnForm f(300);
        auto *panel = f.Add<TvelTextPanel>(100);
        EXPECT_EQ(-1, panel->ImageIndex());
        if (row.WithImages)
            panel->SetImages(images.get());
        panel->SetImageIndex(row.ImageIndex);
        panel->SetImageAlignment(row.ImageAlignment);
        // The offset of 3 applies to every row; without a list, or with index −1, the strip is
        // empty and the text gets the whole rectangle.
        panel->SetImageOffset(3);
        EXPECT_EQ(row.Image, panel->GetImageRect()) << row.Name;
        EXPECT_EQ(row.Text, panel->GetTextRect()) << row.Name;
    }

    // A list freed elsewhere is dropped.
    TvelTextPanel panel;
    {
        auto shortLived = OneImage(RGB(0, 255, 0));
        panel.SetImages(shortLived.get());
        panel.SetImageIndex(0);
    }
    EXPECT_EQ(nullptr, panel.Images());
    EXPECT_TRUE(panel.GetImageRect().IsEmpty());
}

TEST(StatusBarPanels, KindsDrawTheirFramesImagesAndTexts)
{
    // Fixed text metrics, so the panel texts have predictable widths; the prefix test reads them
    // as 7 pixels per character.
    PaintTest::TScopedFixedTextMeasure measure(7, 13, 10);
    auto red = OneImage(RGB(255, 0, 0));
    BarOnForm f(400);
    f.Bar->SetUltraFlatColor(Frame);
    auto *text = f.Add<TvelTextPanel>(100);
    text->SetFillColor(Fill);
    text->SetImages(red.get());
    text->SetImageIndex(0);
    text->SetImageOffset(4);
    auto *glyph = f.Add<TvelGlyphPanel>(100);
    glyph->SetFillColor(Fill);
    glyph->SetImages(red.get());
    glyph->SetImageIndex(0);
    glyph->SetImageOffset(2);
    glyph->SetImageAlignment(taRightJustify);
    auto *clock = f.Add<TvelDateTimePanel>(100);
    clock->SetFillColor(Fill);
    auto *popup = f.Add<TvelPopupPanel>(100);
    popup->SetFillColor(Fill);

    QImage image = f.Picture();
    // The four 100-pixel panels start at x = 1, 101, 201 and 301. Row 9 has the frame; row 1, the
    // corner, keeps the fill colour.
    for (int left : {1, 101, 201, 301}) {
        EXPECT_EQ(Frame, PixelAt(image, left, 9)) << left;
        EXPECT_EQ(Fill, PixelAt(image, left, 1)) << left; // the frame's corner is left out
    }
    // The text panel's 12-pixel image is centred in its strip of 12 + 4 from x = 1; the glyph
    // panel's sits 2 + 1 pixels before its right edge at 199.
    struct Pixel
    {
        int X, Y;
        TColor Colour;
    };
    // Traced: the text panel's strip is 1 to 17, so its 12-pixel image covers 3 to 14. The glyph
    // panel's image ends at 195, 2 + 1 before 199, and starts at 184. The probes just outside
    // these edges must show the fill colour.
    const Pixel pixels[] = {{2, 9, Fill},   {3, 3, RGB(255, 0, 0)}, {14, 14, RGB(255, 0, 0)}, {15, 9, Fill},
                            {7, 2, Fill},   {183, 9, Fill},         {184, 3, RGB(255, 0, 0)}, {195, 14, RGB(255, 0, 0)},
                            {196, 9, Fill}, {190, 15, Fill}};
    for (const Pixel &p : pixels)
        EXPECT_EQ(p.Colour, PixelAt(image, p.X, p.Y)) << p.X << "," << p.Y;

    // Disabled: the images turn grey unless they are always enabled.
    text->SetEnabled(false);
    glyph->SetEnabled(false);
    // Disabled, but with images marked always enabled, so the glyph's image stays red.
    glyph->SetImageAllwaysEnabled(true);
    image = f.Picture();
    // Grey and faint over the fill colour, whose red and blue are equal too.
    const TColor grey = PixelAt(image, 7, 9);
    EXPECT_NE(RGB(255, 0, 0), grey);
    // A grey pixel blended over the fill has equal red and blue, which the fill also has.
    EXPECT_EQ(GetRValue(grey), GetBValue(grey));
    EXPECT_EQ(RGB(255, 0, 0), PixelAt(image, 190, 9));

    // With the style's look, the text and popup panels draw no frame; the clock keeps its own.
    f.Bar->SetNativeStyle(true);
    image = f.Picture();
    EXPECT_EQ(Frame, PixelAt(image, 201, 9));
    EXPECT_NE(Frame, PixelAt(image, 1, 9));
    EXPECT_NE(Frame, PixelAt(image, 301, 9));
}

TEST(StatusBarPanels, APrefixComesFirstInItsOwnFont)
{
    PaintTest::TScopedFixedTextMeasure measure(7, 13, 10);
    struct Row
    {
        const char *Name;
        std::function<TvelTextPanel *(BarOnForm &)> Make;
    };
    const Row rows[] = {
        {"text panel", [](BarOnForm &f) { return f.Add<TvelTextPanel>(200); }},
        {"popup panel", [](BarOnForm &f) { return f.Add<TvelPopupPanel>(200); }},
    };
    for (const Row &row : rows) {
        BarOnForm f(300);
        TvelTextPanel *panel = row.Make(f);
        panel->SetFillColor(clWhite);
        // With no panel style and white fill, any coloured pixel in the scan comes from the prefix
        // or the main text.
        panel->SetPanelStyle(psNone);
        panel->SetTextOffset(4);
        panel->SetPrefixText(u"iiii"_s); // 28 pixels at 7 per character, narrower as drawn
        panel->SetText(u"MMMMMMMM"_s);
        TvelFont font = panel->Font();
        font.Color = RGB(255, 0, 0);
        panel->SetFont(font);
        // The prefix keeps its own Navy font while the main font turns red.
        EXPECT_EQ(Navy, panel->PrefixFont().Color);

        // Navy-ish pixels lie before the prefix's end at 1 + 4 + 28, red-ish ones after it.
        const QImage image = f.Picture();
        int lastBlue = -1, firstRed = 1000;
        for (int y = 1; y < 18; ++y)
            for (int x = 1; x < 199; ++x) {
                const TColor c = PixelAt(image, x, y);
                // Pixels with more blue than red come from the prefix; strongly red ones come from
                // the text.
                if (GetBValue(c) > 60 && GetRValue(c) < 60)
                    lastBlue = std::max(lastBlue, x);
                if (GetRValue(c) > 200 && GetGValue(c) < 60)
                    firstRed = std::min(firstRed, x);
            }
        // The prefix starts after the 1-pixel edge and offset 4 and ends before 1 + 4 + 28 = 33.
        // The red text starts at 33 and within a few pixels of it.
        EXPECT_GT(lastBlue, 5) << row.Name;
        EXPECT_LT(lastBlue, 33) << row.Name;
        EXPECT_GE(firstRed, 33) << row.Name;
        EXPECT_LT(firstRed, 40) << row.Name;
    }
}

TEST(StatusBarPanels, APopupPanelOpensItsNoticeOnADoubleClick)
{
    TvelManualClock clock;
    BarOnForm f(300);
    auto *panel = f.Add<TvelPopupPanel>(200);
    panel->PopupSettings().Title = u"Upload"_s;
    panel->PopupSettings().Text = {u"Done"_s};
    int doubles = 0;
    panel->OnDblClick = TvelNotifyEvent([&doubles](TvelComponent *) { ++doubles; });

    // A double click on the panel calls OnDblClick and opens a notice form carrying the panel's
    // title.
    DoubleClick(f.Bar, {50, 9});
    EXPECT_EQ(1, doubles);
    QList<TfrmStatusBarPopup *> notices = f.Form.findChildren<TfrmStatusBarPopup *>();
    ASSERT_EQ(1, notices.size());
    EXPECT_EQ(u"Upload"_s, notices.first()->TitleLabel()->text());

    // With PopupOnDblClick off, the handler still runs but no second notice is created; the first
    // one stays.
    panel->PopupSettings().PopupOnDblClick = false;
    DoubleClick(f.Bar, {50, 9});
    EXPECT_EQ(2, doubles);
    EXPECT_EQ(1, f.Form.findChildren<TfrmStatusBarPopup *>().size());
}
