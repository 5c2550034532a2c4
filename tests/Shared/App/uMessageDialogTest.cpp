/*
 * Tests the message dialog. It covers an installed answerer getting the request in place of a
 * shown dialog, the geometry of the label, icon and buttons, and when Escape or the close button
 * end the dialog. It also covers Enter and clicks as results, English captions under a Dutch
 * dictionary, dark and light colours, and modality. The fixture gives every test a fixed text
 * measure and a painter registered under the name QORStyle. TearDown then clears the measure, the
 * painter and any answerer, so nothing set in one test reaches the next.
 */
#include "uMessageDialog.h"

#include "LanguageFileFixture.h"
#include "Shared.LookAndFeelPainters.h"
#include "Shared.TranslationManager.h"
#include "velColors.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Six pixels a character and thirteen a line, so the geometry does not depend on the fonts
// of the machine.
TMessageDialogMeasure FixedMeasure()
{
    TMessageDialogMeasure measure;
    // The width ignores the font, so "Done" always measures 4 × 6 = 24 pixels.
    measure.TextWidth = [](const QFont &, const QString &AText) { return 6 * static_cast<int>(AText.size()); };
    measure.WrappedHeight = [](const QFont &, const QString &AText, int AWidth) {
        const int width = 6 * static_cast<int>(AText.size());
        // The line count is the text width divided by the available width, rounded up and at least
        // one. For example, 300 characters are 1800 pixels; at width 400 that is (1800 + 399) /
        // 400 = 5 lines, or 65 pixels. An empty text still counts as one line of 13.
        return 13 * std::max(1, (width + AWidth - 1) / AWidth);
    };
    return measure;
}

// Stands for the client's "QORStyle" painter, which draws a button as a plain face of its
// palette's button colour.
class TStandInPainter : public QProxyStyle
{
public:
    // Built on Fusion so every other element draws as usual; the object name is the key TearDown
    // unregisters the painter by.
    TStandInPainter() : QProxyStyle(QStringLiteral("Fusion")) { setObjectName(QStringLiteral("QORStyle")); }
    void drawPrimitive(PrimitiveElement AElement, const QStyleOption *AOption, QPainter *APainter,
                       const QWidget *AWidget) const override
    {
        // Only the button face is replaced, so a button's pixels show the palette's button colour,
        // which the dark and light test samples.
        if (AElement == PE_PanelButtonCommand)
            APainter->fillRect(AOption->rect, AOption->palette.button());
        else
            QProxyStyle::drawPrimitive(AElement, AOption, APainter, AWidget);
    }
};

class MessageDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before every test so all expected geometry below comes from FixedMeasure's
        // arithmetic rather than real fonts.
        SetMessageDialogMeasure(FixedMeasure());
        RegisterLookAndFeelPainter(new TStandInPainter);
    }
    void TearDown() override
    {
        UnregisterLookAndFeelPainter(QStringLiteral("QORStyle"));
        // The measure and the answerer are reset after each test, so one installed by a test does
        // not carry over.
        SetMessageDialogMeasure({});
        SetMessageAnswerer({});
    }

    // The first button whose visible caption matches wins; nullptr when none does.
    static QPushButton *Button(QDialog &ADialog, const QString &ACaption)
    {
        for (QPushButton *button : ADialog.findChildren<QPushButton *>())
            if (button->text() == ACaption)
                return button;
        return nullptr;
    }
};

} // namespace

TEST_F(MessageDialogTest, TheAnswererGetsTheStyledMessageInsteadOfTheDialog)
{
    QList<TMessageRequest> seen;
    // The answerer returns mrNo although mbYes is the default, so the result can only have come
    // from the answerer.
    SetMessageAnswerer([&seen](const TMessageRequest &ARequest) {
        seen.append(ARequest);
        return mrNo;
    });
    EXPECT_EQ(ShowMessageDialog(QStringLiteral("Exit"), QStringLiteral("Are you sure you want to exit?"),
                                mtConfirmation, {mbYes, mbNo}, mbYes),
              mrNo);
    // Exactly one request reaches the answerer for one dialog call, with every argument passed
    // through unchanged.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].Kind, TMessageBoxKind::Styled);
    EXPECT_EQ(seen[0].Caption, QStringLiteral("Exit"));
    EXPECT_EQ(seen[0].Text, QStringLiteral("Are you sure you want to exit?"));
    EXPECT_EQ(seen[0].DlgType, mtConfirmation);
    EXPECT_EQ(seen[0].Buttons, (QList<TMsgDlgBtn>{mbYes, mbNo}));
    EXPECT_EQ(seen[0].DefaultButton, mbYes);
}

TEST_F(MessageDialogTest, GeometryFollowsTheTextAndTheButtons)
{
    // The icon size comes from the current style, so the expected rectangles are written in terms
    // of it. The cases need it taller than one 13-pixel text line, since a short label then takes
    // the icon's height.
    const int icon = QApplication::style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    ASSERT_GT(icon, 13);
    struct Case
    {
        const char *Name;
        QString Text;
        TMsgDlgType Type;
        QList<TMsgDlgBtn> Buttons;
        int Width, ClientHeight;
        QRect Label;
        int ButtonWidth;
        QList<int> ButtonLefts;
    };
    const QString longText(300, QLatin1Char('x'));
    // The available width is 460 minus the icon and 30 pixels of margins. For example, with a
    // 32-pixel icon that is 398 pixels, and the 1800-pixel text needs (1800 + 397) / 398 = 5
    // lines.
    const int longLabelWidth = 460 - icon - 30;
    const int longLines = (1800 + longLabelWidth - 1) / longLabelWidth;
    // In every case the last button ends 22 pixels from the right edge, and buttons sit 25 apart.
    // For "question", 200 − 22 − 65 = 113 and 113 − 25 − 65 = 23. For four 78-wide buttons the row
    // spans 3 to 390, so the dialog is 412 wide. Heights are the label's top and height plus a
    // 45-pixel button panel, e.g. 20 + icon + 45 for "one word".
    const Case cases[] = {
        // Text width + 170; the label is as high as the icon.
        {"one word",
         QStringLiteral("Done"),
         mtInformation,
         {mbOK},
         194,
         icon + 65,
         QRect(icon + 20, 20, 194 - icon - 30, icon),
         65,
         {107}},
        // No icon: the label starts at 20 and is one line high.
        {"custom", QStringLiteral("Go"), mtCustom, {mbOK}, 182, 78, QRect(20, 20, 152, 13), 65, {95}},
        // Yes left of No, 25 pixels apart, No 22 from the right edge.
        {"question",
         QStringLiteral("Sure?"),
         mtConfirmation,
         {mbYes, mbNo},
         200,
         icon + 65,
         QRect(icon + 20, 20, 200 - icon - 30, icon),
         65,
         {23, 113}},
        // A long text keeps the full width, starts at 10 and wraps.
        {"long",
         longText,
         mtWarning,
         {mbOK},
         460,
         13 * longLines + 65,
         QRect(icon + 20, 10, longLabelWidth, 13 * longLines),
         65,
         {373}},
        // The widest caption sets the button width; the row is never cut off on the left.
        {"four buttons",
         QStringLiteral("Hi"),
         mtCustom,
         {mbYes, mbNo, mbYesToAll, mbCancel},
         412,
         78,
         QRect(20, 20, 382, 13),
         78,
         {3, 106, 209, 312}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The first listed button is passed as the default; only layout and text are checked here.
        const auto dialog = CreateMessageDialog(QStringLiteral("Caption"), c.Text, c.Type, c.Buttons, c.Buttons[0]);
        EXPECT_EQ(dialog->size(), QSize(c.Width, c.ClientHeight));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Caption"));
        const auto *label = dialog->findChild<QLabel *>(QStringLiteral("Message"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->geometry(), c.Label);
        EXPECT_EQ(label->text(), c.Text);
        const auto *image = dialog->findChild<QLabel *>(QStringLiteral("Image"));
        // mtCustom is the only type among the cases that gets no image label.
        EXPECT_EQ(image != nullptr, c.Type != mtCustom);
        if (image) {
            EXPECT_EQ(image->geometry(), QRect(10, 10, icon, icon));
        }
        const auto *panel = dialog->findChild<QWidget *>(QStringLiteral("ButtonPanel"));
        ASSERT_NE(panel, nullptr);
        // The button panel spans the full width along the bottom 45 pixels, and each button is its
        // child at y 10, 25 pixels high.
        EXPECT_EQ(panel->geometry(), QRect(0, c.ClientHeight - 45, c.Width, 45));
        for (int i = 0; i < c.Buttons.size(); ++i) {
            const QPushButton *button = Button(*dialog, CaptionOfButton(c.Buttons[i]));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->parentWidget(), panel);
            EXPECT_EQ(button->geometry(), QRect(c.ButtonLefts[i], 10, c.ButtonWidth, 25)) << i;
        }
    }
}

TEST_F(MessageDialogTest, EscapeAndCloseWorkOnlyWithACancelButtonOrWhenAllowed)
{
    struct Case
    {
        QList<TMsgDlgBtn> Buttons;
        bool AllowClose;
        bool Closes;
    };
    // Closing needs a Cancel button or AllowClose; Yes and No alone do not allow it.
    const Case cases[] = {
        {{mbOK}, false, false},
        {{mbYes, mbNo}, false, false},
        {{mbOK, mbCancel}, false, true},
        {{mbOK}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Buttons.size() << " buttons, allow close " << c.AllowClose);
        // Each way of dismissing gets a fresh dialog, because after a successful close the first
        // dialog is no longer shown.
        for (bool byEscape : {true, false}) {
            const auto dialog = CreateMessageDialog(QStringLiteral("Login"), QStringLiteral("Server not found!"),
                                                    mtInformation, c.Buttons, c.Buttons[0], c.AllowClose);
            // The title-bar close button is offered exactly when closing is allowed.
            EXPECT_EQ(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint), c.Closes);
            dialog->show();
            if (byEscape)
                QTest::keyClick(dialog.get(), Qt::Key_Escape);
            else
                dialog->close();
            EXPECT_EQ(dialog->isVisible(), !c.Closes) << byEscape;
            // A permitted close answers mrCancel even without a Cancel button; a refused one
            // leaves the dialog shown with mrNone.
            EXPECT_EQ(dialog->result(), c.Closes ? mrCancel : mrNone) << byEscape;
        }
    }
}

TEST_F(MessageDialogTest, EnterChoosesTheDefaultAndEachButtonAnswersItsResult)
{
    struct Case
    {
        QList<TMsgDlgBtn> Buttons;
        TMsgDlgBtn Default;
        QString Click; // empty: press Enter
        TModalResult Expected;
    };
    // The Help case expects the dialog to stay visible with mrNone. The last case shows that the
    // default need not be the first button.
    const Case cases[] = {
        {{mbYes, mbNo}, mbYes, QString(), mrYes},
        {{mbYes, mbNo}, mbNo, QString(), mrNo},
        {{mbYes, mbNo}, mbYes, QStringLiteral("No"), mrNo},
        {{mbAbort, mbRetry, mbIgnore}, mbRetry, QStringLiteral("Ignore"), mrIgnore},
        {{mbOK, mbHelp}, mbOK, QStringLiteral("Help"), mrNone}, // Help has no result and closes nothing
        {{mbYesToAll, mbNoToAll, mbAll, mbClose}, mbClose, QString(), mrClose},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Click.isEmpty() ? QStringLiteral("Enter").toStdString() : c.Click.toStdString());
        const auto dialog =
            CreateMessageDialog(QStringLiteral("Exit"), QStringLiteral("Sure?"), mtConfirmation, c.Buttons, c.Default);
        dialog->show();
        // Activating the dialog gives the default button keyboard focus, which the Enter branch
        // checks before pressing Return on that button.
        QApplication::setActiveWindow(dialog.get());
        if (c.Click.isEmpty()) {
            EXPECT_EQ(QApplication::focusWidget(), Button(*dialog, CaptionOfButton(c.Default)));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else {
            QTest::mouseClick(Button(*dialog, c.Click), Qt::LeftButton);
        }
        EXPECT_EQ(dialog->result(), c.Expected);
        // A button that yields a result also hides the dialog; only mrNone leaves it visible.
        EXPECT_EQ(dialog->isVisible(), c.Expected == mrNone);
    }
}

// Qt's standard buttons speak the program's language; the dialog's own captions stay English,
// even where the dictionary and Qt's translations know them.
TEST_F(MessageDialogTest, ButtonCaptionsStayEnglishInADutchProgram)
{
    QTemporaryDir dir;
    const QString languageFile = dir.filePath(QStringLiteral("Language.vdic"));
    // Writes a language file holding English, Dutch and four button-word translations.
    ASSERT_TRUE(WriteZipEntry(languageFile, R"({"LanguageCount": 2, "Languages": [
        {"EnglishName": "English", "Primary": 9, "Sub": 1, "ISOLanguage": "en"},
        {"EnglishName": "Dutch", "Primary": 19, "Sub": 1, "ISOLanguage": "nl"}],
      "TranslationCount": 4, "Translations": [["Yes", "Ja"], ["No", "Nee"], ["Cancel", "Annuleren"],
        ["Close", "Sluiten"]]})"));
    TTranslationManager manager;
    // Qt's own Close button reading "Sluiten" shows the translations took effect before the
    // dialog's captions are checked.
    ASSERT_TRUE(manager.LoadDictionary(languageFile, 1043));
    ASSERT_EQ(QDialogButtonBox(QDialogButtonBox::Close).button(QDialogButtonBox::Close)->text(),
              QStringLiteral("Sluiten"));

    // The expected list assumes findChildren returns the buttons in the order they were passed.
    const QList<TMsgDlgBtn> buttons = {mbYes,    mbNo,  mbOK,      mbCancel,   mbAbort, mbRetry,
                                       mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,  mbClose};
    const auto dialog = CreateMessageDialog(QStringLiteral("Exit"), QStringLiteral("Sure?"), mtConfirmation, buttons,
                                            mbYes, false, 460);
    QStringList captions;
    for (const QPushButton *button : dialog->findChildren<QPushButton *>())
        captions.append(button->text());
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("OK"),
                                     QStringLiteral("Cancel"), QStringLiteral("Abort"), QStringLiteral("Retry"),
                                     QStringLiteral("Ignore"), QStringLiteral("All"), QStringLiteral("No to All"),
                                     QStringLiteral("Yes to All"), QStringLiteral("Help"), QStringLiteral("Close")}));
}

TEST_F(MessageDialogTest, DarkStyleIsGreyWithDarkRedButtonsAndWhiteTextLightStyleIsWhiteWithDarkText)
{
    struct Case
    {
        bool Dark;
        TColor Left, ButtonPanel, Text;
        bool RedButton;
    };
    // Left is sampled at (0, 5), ButtonPanel near the bottom-left corner, and Text is read from
    // the label's palette.
    const Case cases[] = {
        {true, 0xD3D3D3, 0x808080, clWhite, true},
        {false, clWhite, clWhite, ColorToRGB(clWindowText), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Dark);
        const auto dialog = CreateMessageDialog(QStringLiteral("Upload robot file"), QStringLiteral("Done"),
                                                mtInformation, {mbOK}, mbOK, false, 460, c.Dark);
        dialog->show();
        QImage image(dialog->size(), QImage::Format_RGB32);
        dialog->render(&image);
        EXPECT_EQ(QColorToColor(image.pixelColor(0, 5)), c.Left);
        EXPECT_EQ(QColorToColor(image.pixelColor(2, dialog->height() - 5)), c.ButtonPanel);
        const QPushButton *ok = Button(*dialog, QStringLiteral("OK"));
        ASSERT_NE(ok, nullptr);
        const QPoint inButton = ok->mapTo(dialog.get(), QPoint(1, ok->height() - 2));
        // The sample point lies one pixel inside the button's bottom-left, on the face the
        // registered painter fills with the palette's button colour. Only the dark case expects
        // that colour to equal exactly 139.
        EXPECT_EQ(QColorToColor(image.pixelColor(inButton)) == 139, c.RedButton);
        const auto *label = dialog->findChild<QLabel *>(QStringLiteral("Message"));
        EXPECT_EQ(QColorToColor(label->palette().color(QPalette::WindowText)), c.Text);
    }
}

// The real dialog: the windows behind it take no input while it shows, and its button ends it.
TEST_F(MessageDialogTest, TheDialogIsModalWhileItShows)
{
    QWidget behind;
    behind.show();
    bool modal = false;
    // Queued, the lambda runs only once ShowMessageDialog's own event loop is running. It finds
    // the visible dialog, records whether it is the active modal widget, and clicks No to end the
    // dialog.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QDialog *>(window);
                if (!dialog || !dialog->isVisible())
                    continue;
                modal = QApplication::activeModalWidget() == dialog;
                QTest::mouseClick(Button(*dialog, QStringLiteral("No")), Qt::LeftButton);
            }
        },
        Qt::QueuedConnection);
    // No answerer is set, so the real dialog shows and blocks until the queued click returns mrNo.
    EXPECT_EQ(ShowMessageDialog(QStringLiteral("Exit"), QStringLiteral("Are you sure you want to exit?"),
                                mtConfirmation, {mbYes, mbNo}, mbYes),
              mrNo);
    EXPECT_TRUE(modal);
}
