/*
 * Checks the splash helpers and form. The helpers premultiply alpha with truncation, build and
 * place the three texts from version data, and set label defaults. The form loads a picture, shows
 * or skips depending on command-line switches, closes, and is replaced by a later show. A final
 * check covers the picture the build produces. The fixture gives each test a temporary folder for
 * pictures and resets the arguments to only a program name; TearDown closes any current splash and
 * clears the arguments so neither leaks into the next test.
 */
#include "Shared.Base.Utils.h"
#include "Splash.Form.h"
#include "SysUtils.h"
#include "uSplashHelper.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

bool IsWhitish(QRgb APixel)
{
    // Each channel must exceed 200 on its own, so the dark fill colour (20, 40, 60) never counts.
    return qRed(APixel) > 200 && qGreen(APixel) > 200 && qBlue(APixel) > 200;
}

// True when some pixel of the rectangle (inclusive left/top, exclusive right/bottom) is near white.
bool HasWhitePixel(const QImage &AImage, int ALeft, int ATop, int ARight, int ABottom)
{
    // Scans row by row and returns at the first match.
    for (int Y = ATop; Y < ABottom; ++Y)
        for (int X = ALeft; X < ARight; ++X)
            if (IsWhitish(AImage.pixel(X, Y)))
                return true;
    return false;
}

class SplashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Arguments({});
    }
    void TearDown() override
    {
        TfrmSplash::CloseSplash();
        SetCmdLineArguments(std::nullopt);
    }

    // "app" stands as the program name in front of the switches.
    static void Arguments(const QStringList &ASwitches) { SetCmdLineArguments(QStringList{u"app"_s} + ASwitches); }

    // A dark opaque picture whose top-left corner holds a half-transparent red and a fully
    // transparent grey block.
    QString WritePicture(int AWidth = 560, int AHeight = 320)
    {
        QImage Picture(AWidth, AHeight, QImage::Format_ARGB32);
        Picture.fill(qRgba(20, 40, 60, 255));
        // Fills a 10 by 10 block at x 0 to 9 with channels (255, 255, 1) at alpha 128 and one at x
        // 10 to 19 at alpha 0. The load test samples them at (5, 5) and (15, 5).
        for (int Y = 0; Y < 10; ++Y)
            for (int X = 0; X < 10; ++X) {
                Picture.setPixel(X, Y, qRgba(255, 255, 1, 128));
                Picture.setPixel(X + 10, Y, qRgba(200, 200, 200, 0));
            }
        const QString Path = Dir.filePath(QStringLiteral("splash.png"));
        EXPECT_TRUE(Picture.save(Path));
        return Path;
    }

    QTemporaryDir Dir;
};

// Each channel is expected as alpha times colour divided by 255, rounded down: 200 times 100 is
// 20000, divided by 255 gives 78.4, hence 78; 128 times 1 gives 0.5, hence 0; alpha 255 keeps the
// colour.
TEST(SplashHelperTest, PremultipliesWithTheTruncatingTable)
{
    struct Case
    {
        int Alpha;
        int Color;
        int Expected;
    };
    const Case Cases[] = {
        {128, 255, 128}, {128, 1, 0}, {200, 100, 78}, {0, 200, 0}, {255, 77, 77}, {1, 254, 0}, {254, 255, 254},
    };
    // One pixel more than there are cases, for the mixed-channel check.
    QImage Image(int(std::size(Cases)) + 1, 1, QImage::Format_ARGB32);
    for (int I = 0; I < int(std::size(Cases)); ++I)
        Image.setPixel(I, 0, qRgba(Cases[I].Color, Cases[I].Color, Cases[I].Color, Cases[I].Alpha));
    // The three channels are scaled independently.
    Image.setPixel(int(std::size(Cases)), 0, qRgba(255, 1, 100, 128));

    PremultiplyAlpha(Image);

    EXPECT_EQ(Image.format(), QImage::Format_ARGB32_Premultiplied);
    // Reads the stored words straight from the scan line.
    const auto *Row = reinterpret_cast<const QRgb *>(Image.constScanLine(0));
    for (int I = 0; I < int(std::size(Cases)); ++I) {
        SCOPED_TRACE(I);
        const Case &C = Cases[I];
        EXPECT_EQ(Row[I], qRgba(C.Expected, C.Expected, C.Expected, C.Alpha));
    }
    // 255·128/255 = 128, 1·128/255 = 0.5 → 0, 100·128/255 = 50.2 → 50.
    EXPECT_EQ(Row[std::size(Cases)], qRgba(128, 0, 50, 128));
}

TEST(SplashHelperTest, PremultiplyRefusesOtherDepths)
{
    // A 16-bit format has to be rejected with an Exception carrying this message.
    QImage Image(4, 4, QImage::Format_RGB16);
    try {
        PremultiplyAlpha(Image);
        // Reached only when no exception was thrown.
        FAIL() << "no exception";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message(), u"Wrong bitmap format - must be 32 bits/pixel");
    }
}

TEST(SplashHelperTest, TextsComeFromTheVersionData)
{
    struct Case
    {
        const char16_t *ProductName;
        const char16_t *FileVersion;
        const char16_t *LegalCopyright;
        const char16_t *Product;
        const char16_t *Version;
        const char16_t *Legal;
    };
    // Filled version data is used as given, with "Version: " before the file version; empty data
    // falls back to fixed product, version and notice texts.
    const Case Cases[] = {
        {u"Tallyhaul", u"6.0.0.540", u"(c) Farm", u"Tallyhaul", u"Version: 6.0.0.540", u"(c) Farm"},
        {u"", u"", u"", u"Client App", u"Version: 1.0", u"All rights reserved."},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(QString::fromUtf16(C.Product).toStdString());
        TVersionData Data;
        Data.ProductName = QString::fromUtf16(C.ProductName);
        Data.FileVersion = QString::fromUtf16(C.FileVersion);
        Data.LegalCopyright = QString::fromUtf16(C.LegalCopyright);
        TLabelData Product = InitLabelData(clWhite), Version = InitLabelData(clWhite), Legal = InitLabelData(clWhite);
        GetSplashTexts(Data, Product, Version, Legal);
        PlaceSplashTexts(Product, Version, Legal);
        EXPECT_EQ(Product.Caption, QString::fromUtf16(C.Product));
        EXPECT_EQ(Version.Caption, QString::fromUtf16(C.Version));
        EXPECT_EQ(Legal.Caption, QString::fromUtf16(C.Legal));
        // The positions are the same in both cases, so placement does not depend on the captions.
        EXPECT_EQ(std::tuple(Product.Left, Product.Top), std::tuple(310, 276));
        EXPECT_EQ(std::tuple(Version.Left, Version.Top), std::tuple(380, 276));
        EXPECT_EQ(std::tuple(Legal.Left, Legal.Top), std::tuple(20, 276));
    }

    // Reads the running program's own version data; its file version is built from the APP_VERSION
    // macros with 0 as the last part.
    const TVersionData Program = ReadVersionData();
    EXPECT_EQ(Program.ProductName, u"Tallyhaul");
    EXPECT_EQ(Program.FileVersion,
              QStringLiteral("%1.%2.%3.0").arg(APP_VERSION_MAJOR).arg(APP_VERSION_MINOR).arg(APP_VERSION_PATCH));
}

TEST(SplashHelperTest, LabelDefaults)
{
    const TLabelData White = InitLabelData(clWhite);
    EXPECT_EQ(White.FontColor, clWhite);
    EXPECT_EQ(White.FontName, u"Tahoma");
    EXPECT_EQ(White.FontSize, 8);
    EXPECT_EQ(White.FontStyle, fsBold);
    EXPECT_TRUE(White.Visible);
    EXPECT_TRUE(White.Caption.isEmpty());
    // clBtnFace gives 0 just as an explicit 0 does.
    EXPECT_EQ(InitLabelData(clBtnFace).FontColor, 0); // a system colour is not positive
    EXPECT_EQ(InitLabelData(0).FontColor, 0);
}

TEST_F(SplashTest, LoadDrawsTheTextsIntoThePremultipliedPicture)
{
    TfrmSplash Form;
    ASSERT_TRUE(LoadSplashImage(&Form, WritePicture()));
    const QImage &Picture = Form.Picture();
    // The form takes the picture's size.
    EXPECT_EQ(Form.size(), QSize(560, 320));
    EXPECT_EQ(Picture.format(), QImage::Format_ARGB32_Premultiplied);
    // The first block gives 255·128/255 = 128 and 1·128/255 → 0, hence (128, 128, 0, 128); the
    // second block has alpha 0, so every channel becomes 0.
    EXPECT_EQ(reinterpret_cast<const QRgb *>(Picture.constScanLine(5))[5], qRgba(128, 128, 0, 128));
    EXPECT_EQ(reinterpret_cast<const QRgb *>(Picture.constScanLine(5))[15], qRgba(0, 0, 0, 0));

    // Each text starts at its place on the line y 276, and nothing is written above it.
    EXPECT_FALSE(HasWhitePixel(Picture, 0, 200, 560, 276));
    // The notice starts at x 20, the product at 310 and the version at 380, matching the
    // placements checked in TextsComeFromTheVersionData.
    EXPECT_FALSE(HasWhitePixel(Picture, 0, 276, 20, 300));
    EXPECT_TRUE(HasWhitePixel(Picture, 20, 276, 40, 300));
    EXPECT_FALSE(HasWhitePixel(Picture, 300, 276, 310, 300)); // the notice ends before the product
    EXPECT_TRUE(HasWhitePixel(Picture, 310, 276, 330, 300));
    EXPECT_TRUE(HasWhitePixel(Picture, 380, 276, 400, 300));
}

TEST_F(SplashTest, NoPictureNoSplash)
{
    // Bytes that no image reader accepts.
    const QString Garbage = Dir.filePath(QStringLiteral("garbage.png"));
    QFile File(Garbage);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("not a picture at all");
    File.close();
    // A damaged picture goes the way of a missing one instead of breaking the start-up.
    for (const QString &Path : {Dir.filePath(QStringLiteral("missing.png")), Garbage}) {
        SCOPED_TRACE(Path.toStdString());
        // Either path still leaves a current form, but hidden and with a null picture.
        EXPECT_NO_THROW(TfrmSplash::ShowSplash(Path));
        ASSERT_NE(TfrmSplash::Current(), nullptr);
        EXPECT_FALSE(TfrmSplash::Current()->isVisible());
        EXPECT_TRUE(TfrmSplash::Current()->Picture().isNull());
    }
    // QPointer turns null once the form is deleted, so this proves CloseSplash deletes it; the
    // second CloseSplash, with no splash left, must not throw.
    QPointer<TfrmSplash> Form = TfrmSplash::Current();
    TfrmSplash::CloseSplash();
    EXPECT_EQ(Form, nullptr);
    EXPECT_EQ(TfrmSplash::Current(), nullptr);
    EXPECT_NO_THROW(TfrmSplash::CloseSplash());
}

TEST_F(SplashTest, SwitchesDecideWhetherAndHowItShows)
{
    enum class TShown { None, Modeless, Modal };
    struct Case
    {
        QStringList Arguments;
        TShown Shown;
    };
    // The cases expect a "-" or "/" prefix and any letter case to count; "ns" with no prefix and
    // "-nsx" are not switches; -am suppresses the splash even alongside /testsplash; testsplash
    // alone makes it modal.
    const Case Cases[] = {
        {{}, TShown::Modeless},
        {{u"-ns"_s}, TShown::None},
        {{u"/NS"_s}, TShown::None},
        {{u"-am"_s}, TShown::None},
        {{u"ns"_s, u"-nsx"_s}, TShown::Modeless},
        {{u"/testsplash"_s, u"-Am"_s}, TShown::None},
        {{u"/testsplash"_s}, TShown::Modal},
        {{u"-TestSplash"_s, u"testmode"_s}, TShown::Modal},
    };
    // An odd size checks that the form follows the picture and not a fixed size.
    const QString Path = WritePicture(537, 334);
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Arguments.join(u' ').toStdString());
        bool WasModal = false;
        if (C.Shown == TShown::Modal) {
            // Runs inside the modal loop, where the user closes the splash.
            QTimer::singleShot(0, [&WasModal] {
                QWidget *Modal = QApplication::activeModalWidget();
                // Counts only when the active modal widget is the current splash and visible.
                WasModal = Modal && Modal == TfrmSplash::Current() && Modal->isVisible();
                if (Modal)
                    QTest::keyClick(Modal, Qt::Key_Escape);
            });
        }
        Arguments(C.Arguments);
        TfrmSplash::ShowSplash(Path);
        TfrmSplash *Form = TfrmSplash::Current();
        switch (C.Shown) {
        case TShown::None:
            EXPECT_EQ(Form, nullptr);
            break;
        case TShown::Modeless:
            ASSERT_NE(Form, nullptr);
            EXPECT_TRUE(Form->isVisible());
            EXPECT_FALSE(Form->isModal());
            EXPECT_EQ(Form->size(), QSize(537, 334));
            EXPECT_TRUE(Form->windowFlags().testFlag(Qt::FramelessWindowHint));
            EXPECT_TRUE(Form->testAttribute(Qt::WA_TranslucentBackground));
            // Only the modal splash answers the user.
            QTest::keyClick(Form, Qt::Key_Escape);
            QTest::mouseClick(Form, Qt::LeftButton);
            EXPECT_TRUE(Form->isVisible());
            break;
        case TShown::Modal:
            EXPECT_TRUE(WasModal);
            ASSERT_NE(Form, nullptr);
            EXPECT_FALSE(Form->isVisible());
            break;
        }
        // Closed after each case, so the next case starts without a splash.
        TfrmSplash::CloseSplash();
    }
}

TEST_F(SplashTest, ModalSplashClosesOnAClick)
{
    const QString Path = WritePicture();
    // Fires inside the modal loop and closes the splash with a left click instead of Escape.
    QTimer::singleShot(0, [] {
        if (QWidget *Modal = QApplication::activeModalWidget())
            QTest::mouseClick(Modal, Qt::LeftButton);
    });
    Arguments({u"-testsplash"_s});
    TfrmSplash::ShowSplash(Path);
    ASSERT_NE(TfrmSplash::Current(), nullptr);
    // After ShowSplash returns, the form stays current but hidden.
    EXPECT_FALSE(TfrmSplash::Current()->isVisible());
}

TEST_F(SplashTest, ShowingAgainReplacesTheSplash)
{
    const QString Path = WritePicture();
    TfrmSplash::ShowSplash(Path);
    QPointer<TfrmSplash> First = TfrmSplash::Current();
    // The second show deletes the first form, which the QPointer then reports as null.
    TfrmSplash::ShowSplash(Path);
    EXPECT_EQ(First, nullptr);
    EXPECT_NE(TfrmSplash::Current(), nullptr);
}

// The picture the build draws: the card's corners are transparent, its middle opaque, and the
// band behind the white texts is dark.
TEST(SplashPictureTest, BuiltPictureCarriesAlphaAndADarkTextBand)
{
    // CLIENT_OUTPUT_DIR points at where the build puts its output.
    QImage Picture(QStringLiteral(CLIENT_OUTPUT_DIR "/images/Splash-QOR3.png"));
    ASSERT_FALSE(Picture.isNull());
    EXPECT_EQ(Picture.size(), QSize(537, 334));
    EXPECT_TRUE(Picture.hasAlphaChannel());
    // Corner fully transparent, centre fully opaque.
    EXPECT_EQ(qAlpha(Picture.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(Picture.pixel(268, 150)), 255);
    // Points on the y 285 band under the three texts must be opaque with lightness below 100, so
    // the white texts stay readable.
    for (const QPoint P : {QPoint(25, 285), QPoint(315, 285), QPoint(450, 285)}) {
        const QColor C = Picture.pixelColor(P);
        EXPECT_EQ(C.alpha(), 255);
        EXPECT_LT(C.lightness(), 100) << P.x();
    }
}

} // namespace
