/*
 * Tests the shared form bases and their helper functions. It covers file version lookup,
 * command-line switch matching, and copying the system icon-title font into font records. It also
 * covers the busy bar's geometry, test switches read by pages, closing and modal runs, main-form
 * lookup, follow-up calls from the event loop, and the edit dialog's buttons. The fixture swaps
 * the message dialogs for an answerer that records each request and returns mrOk, so no test
 * blocks on a dialog. WhenModal queues work to run once a modal loop is running.
 */
#include "QtPrinters.h"
#include "Shared.Base.Form.h"
#include "Shared.Base.Utils.h"
#include "Shared.Dialogs.h"
#include "SysUtils.h"
#include "cxvelPanel.h"
#include "fClient.Base.Main.h"
#include "fClient.Base.h"
#include "fClient.BaseEdit.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFrame>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Sets the command line for one test and records every message.
class BaseFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every message is stored and answered with mrOk, so tests can check its text, kind and
        // buttons afterwards.
        SetMessageAnswerer([this](const TMessageRequest &ARequest) {
            Messages.append(ARequest);
            return mrOk;
        });
    }
    void TearDown() override
    {
        SetCmdLineArguments(std::nullopt);
        SetMessageAnswerer({});
        // Flushes deferred deletes so widgets from one test are gone before the next starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The first element is taken as the program's name, which switch matching skips.
    static void Arguments(const QStringList &ASwitches) { SetCmdLineArguments(QStringList{u"client"_s} + ASwitches); }

    QList<TMessageRequest> Messages;
};

// Runs AWork on the modal widget once its loop runs.
void WhenModal(std::function<void(QWidget *)> AWork)
{
    // Queued on the application, the call runs only when an event loop processes it, which is the
    // modal loop ShowModal starts. By then the active modal widget is the one being shown.
    QMetaObject::invokeMethod(
        qApp, [AWork] { AWork(QApplication::activeModalWidget()); }, Qt::QueuedConnection);
}

// Counts calls to the two follow-up hooks so tests can see when the main base runs them.
class TTestMainForm : public TfrmBaseMain, public IClientMainForm
{
public:
    void OpenMainMenu(bool) override {}
    TvelLookAndFeelController *LookAndFeelController() const override { return nullptr; }

    int AfterCreates = 0;
    int AfterShows = 0;

protected:
    void DoAfterCreate() override { ++AfterCreates; }
    void DoAfterShow() override { ++AfterShows; }
};

class TStyledForm : public TfrmBaseShared
{
public:
    // The style repository is a child of the form, so Fonts finds it with findChild; having two
    // fonts checks that every style font is changed.
    TStyledForm()
    {
        auto *styles = new TStyleRepository(this);
        styles->StyleFonts = {TFontRecord{u"Tahoma"_s, -11}, TFontRecord{u"Arial"_s, 14, 0, 0, true}};
    }
    QList<TFontRecord> Fonts() const { return findChild<TStyleRepository *>()->StyleFonts; }
};

class TSaveFailingEdit : public TfrmBaseEdit
{
protected:
    // Always throws, so the save path's error reporting is exercised.
    void btnSaveClick() override { throw Exception(u"Cannot save"_s); }
};

} // namespace

TEST_F(BaseFormTest, FileVersionsComeFromTheBuildAndFromAModulesMetaData)
{
    QTemporaryDir folder;
    const QString plain = folder.filePath(u"plain.bpl"_s);
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no version here");
    file.close();

    // The running test program's own version comes from the build's version macros, with zero as
    // the fourth part.
    const QString build = u"%1.%2.%3.0"_s.arg(APP_VERSION_MAJOR).arg(APP_VERSION_MINOR).arg(APP_VERSION_PATCH);
    struct TCase
    {
        QString File;
        QString Short;
        QString Long;
    };
    // The short form is the first two parts of the long form; a file with no version data, or one
    // that does not exist, gives empty strings.
    const TCase cases[] = {
        {QCoreApplication::applicationFilePath(), build.section(u'.', 0, 1), build},
        {QStringLiteral(TEST_MODULE_FILE), u"1.2"_s, u"1.2.3.4"_s},
        {plain, {}, {}},
        {folder.filePath(u"missing.bpl"_s), {}, {}},
    };
    for (const TCase &c : cases) {
        EXPECT_EQ(GetFileVersionString(c.File, true), c.Short) << qPrintable(c.File);
        EXPECT_EQ(GetFileVersionString(c.File, false), c.Long) << qPrintable(c.File);
    }
    // Starting from nines shows that a failed lookup writes zero to all four outputs.
    int major = 9, minor = 9, release = 9, buildNumber = 9;
    EXPECT_FALSE(GetFileVersion(plain, major, minor, release, buildNumber));
    EXPECT_EQ(major + minor + release + buildNumber, 0);
    EXPECT_FALSE(GetLocalComputerName().isEmpty());
}

TEST_F(BaseFormTest, SwitchesAreArgumentsWithADashOrSlashInAnyCase)
{
    // A switch needs exactly one leading dash or slash and the whole name, compared without case;
    // other arguments do not matter.
    const std::pair<QStringList, bool> cases[] = {
        {{u"-testmode"_s}, true},
        {{u"/TESTMODE"_s}, true},
        {{u"-TestMode"_s, u"x"_s}, true},
        {{u"testmode"_s}, false},
        {{u"--testmode"_s}, false},
        {{u"-testmodes"_s}, false},
        {{u"-test"_s}, false},
        {{}, false},
    };
    for (const auto &[switches, found] : cases) {
        Arguments(switches);
        EXPECT_EQ(FindCmdLineSwitch(u"testmode"_s), found) << qPrintable(switches.join(u' '));
    }
    // The program's own name is no switch.
    SetCmdLineArguments(QStringList{u"-testmode"_s});
    EXPECT_FALSE(FindCmdLineSwitch(u"testmode"_s));
}

TEST_F(BaseFormTest, TheIconTitleFontIsCopiedPropertyByProperty)
{
    // The start values differ from the system font in every property, so each copied or kept
    // property shows in the result.
    const TFontRecord start{u"Tahoma"_s, -11, 0, 0, false, true, true, false, fpVariable};
    TLogFont system;
    system.Height = -13;
    system.Orientation = 900;
    system.Weight = 700;
    system.Italic = 0;
    system.Underline = 2;
    system.StrikeOut = 1;
    system.CharSet = 238;
    system.PitchAndFamily = 0x31;
    system.FaceName = u"Segoe UI"_s;
    // Weight 700 reads as bold, and the low two bits of 0x31 (value 1) read as fixed pitch.
    const TFontRecord copied{u"Segoe UI"_s, -13, 238, 900, true, false, false, true, fpFixed};

    const auto with = [](TLogFont AFont, const std::function<void(TLogFont &)> &AChange) {
        AChange(AFont);
        return AFont;
    };
    struct TCase
    {
        const char *Name;
        std::optional<TLogFont> System;
        TFontExclude Exclude;
        bool FontTest;
        TFontRecord Result;
    };
    // Excluded properties keep their start values. The font test replaces only the name with a
    // fixed face, even when the name is excluded. Without a system font, only the font test
    // changes anything.
    const TCase cases[] = {
        {"everything", system, 0, false, copied},
        {"weight below bold, variable pitch",
         with(system, [](TLogFont &f) { f.Weight = 699, f.PitchAndFamily = 0x22; }),
         0,
         false,
         {u"Segoe UI"_s, -13, 238, 900, false, false, false, true, fpVariable}},
        {"pitch bits 3 are the default",
         with(system, [](TLogFont &f) { f.PitchAndFamily = 0x03; }),
         0,
         false,
         {u"Segoe UI"_s, -13, 238, 900, true, false, false, true, fpDefault}},
        {"name and height kept",
         system,
         fxName | fxHeight,
         false,
         {u"Tahoma"_s, -11, 238, 900, true, false, false, true, fpFixed}},
        {"style, pitch, charset and orientation kept",
         system,
         fxStyle | fxPitch | fxCharset | fxOrientation,
         false,
         {u"Segoe UI"_s, -13, 0, 0, false, true, true, false, fpVariable}},
        {"font test", system, 0, true, {u"Impact"_s, -13, 238, 900, true, false, false, true, fpFixed}},
        {"font test with the name kept",
         system,
         fxName,
         true,
         {u"Impact"_s, -13, 238, 900, true, false, false, true, fpFixed}},
        {"no system font", std::nullopt, 0, false, start},
        {"no system font, font test",
         std::nullopt,
         0,
         true,
         {u"Impact"_s, -11, 0, 0, false, true, true, false, fpVariable}},
    };
    for (const TCase &c : cases) {
        TFontRecord font = start;
        // A missing system font is passed as a null pointer.
        ApplyLogFont(font, c.System ? &*c.System : nullptr, c.Exclude, c.FontTest);
        EXPECT_EQ(font, c.Result) << c.Name;
    }
}

TEST_F(BaseFormTest, TheBusyBarFollowsTheOverlayOnAllSidesAndIsCentred)
{
    // Width is the overlay width less 148 on each side, capped at 400, floored at 0, and centred:
    // 611 gives 315, 1008 gives 400 at x 304 ((1008-400)/2), and 200 gives 0 at x 100.
    const std::pair<QSize, QRect> cases[] = {
        {{512, 350}, {148, 165, 216, 21}}, {{611, 421}, {148, 180, 315, 60}}, {{1008, 593}, {304, 266, 400, 60}},
        {{513, 351}, {148, 164, 217, 22}}, {{300, 200}, {148, 100, 4, 0}},    {{200, 100}, {100, 50, 0, 0}},
    };
    for (const auto &[overlay, bar] : cases)
        EXPECT_EQ(BusyProgressBarRect(overlay), bar) << overlay.width() << "x" << overlay.height();

    TfrmClientBase form;
    form.resize(611, 421);
    form.SetBusyText(u"Uploading robot file"_s);
    form.SetFormIsBusy(true);
    EXPECT_TRUE(form.FormIsBusy());
    EXPECT_FALSE(form.pnlBusy->isHidden());
    // The busy panel covers the whole form, and the bar sits where BusyProgressBarRect puts it for
    // the form's size.
    EXPECT_EQ(form.pnlBusy->geometry(), form.rect());
    EXPECT_EQ(form.pbProgressOverall->geometry(), QRect(148, 180, 315, 60));
    EXPECT_TRUE(form.pbProgressOverall->isEnabled());
    EXPECT_EQ(form.pbProgressOverall->Text(), u"Uploading robot file"_s);
    form.SetFormIsBusy(false);
    EXPECT_TRUE(form.pnlBusy->isHidden());
    EXPECT_FALSE(form.pbProgressOverall->isEnabled());
}

TEST_F(BaseFormTest, APageReadsTheTestSwitchesWhenItIsCreated)
{
    const std::tuple<QStringList, bool, bool> cases[] = {
        {{}, false, false},
        {{u"-testmode"_s}, true, false},
        {{u"/TESTERUI"_s}, false, true},
        {{u"-testerui"_s, u"-testmode"_s}, true, true},
    };
    for (const auto &[switches, testMode, testerUI] : cases) {
        Arguments(switches);
        TfrmClientBase form;
        bool show = true;
        // AfterCreate leaves show true; each new page reads the switches, so every loop pass sees
        // its own command line.
        form.AfterCreate(show);
        EXPECT_TRUE(show);
        EXPECT_EQ(form.TestMode(), testMode);
        EXPECT_EQ(form.TesterUI(), testerUI);
        // A new edit page reads the tester switch as well.
        EXPECT_EQ(TfrmBaseEdit().TesterUI(), testerUI);
    }
}

TEST_F(BaseFormTest, TheSharedBaseKeepsItsFlagsAndGivesItsStylesTheSystemFont)
{
    // Switch case is ignored, so this turns on the font test.
    Arguments({u"-FONTTEST"_s});
    TStyledForm form;
    EXPECT_EQ(form.GetHelpContextId(), -1);
    EXPECT_FALSE(form.GetDataHasChanged());
    form.SetDataHasChanged(true);
    EXPECT_TRUE(form.GetDataHasChanged());
    TPreset preset(u"Morning"_s);
    form.ApplyPreset(&preset);
    EXPECT_EQ(form.SelectedPresetName(), u"Morning"_s);
    EXPECT_EQ(form.size(), QSize(512, 350));

    // After polishing, every style font is expected to use the test face and the system font's
    // height.
    form.ensurePolished();
    const TLogFont system = IconTitleLogFont();
    for (const TFontRecord &font : form.Fonts()) {
        EXPECT_EQ(font.Name, u"Impact"_s);
        EXPECT_EQ(font.Height, system.Height);
    }
    EXPECT_EQ(TfrmClientBase::TranslateText(u"Save"_s), u"Save"_s);
}

TEST_F(BaseFormTest, AStandalonePageClosesUnlessBusyAndAModalOneClosesEvenWhenBusy)
{
    TfrmClientBase page;
    page.show();
    page.SetFormIsBusy(true);
    // A busy standalone page refuses to close and stays visible.
    EXPECT_FALSE(page.close());
    EXPECT_TRUE(page.isVisible());
    page.SetFormIsBusy(false);
    EXPECT_TRUE(page.close());

    TfrmClientBase modal;
    // Closing the modal host while busy still ends the run with mrCancel, and ShowModal returns
    // the form with no parent.
    WhenModal([&modal](QWidget *AHost) {
        modal.SetFormIsBusy(true);
        AHost->close();
    });
    EXPECT_EQ(modal.ShowModal(), mrCancel);
    EXPECT_FALSE(modal.IsShowingModal());
    EXPECT_EQ(modal.parentWidget(), nullptr);

    // A result ends the run; a refused close does not.
    WhenModal([&modal](QWidget *) { modal.SetModalResult(mrYes); });
    EXPECT_EQ(modal.ShowModal(), mrYes);
}

TEST_F(BaseFormTest, APageFindsTheMainFormOrSaysItCannot)
{
    TfrmClientBase page;
    // With no main form, the lookup returns null and reports exactly one critical error through
    // the answerer.
    EXPECT_EQ(page.GetMainForm(), nullptr);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0].Text,
              u"fBase::Critical Error:\nUnable to locate MainForm Interface.\nApplication will close."_s);
    EXPECT_EQ(Messages[0].DlgType, mtError);
    EXPECT_EQ(Messages[0].Buttons, QList<TMsgDlgBtn>{mbOK});
    // The program is ending: an event loop started now returns at once.
    QEventLoop loop;
    EXPECT_EQ(loop.exec(), -1);
    // The application's own loop starts afresh, so later loops run again.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    QCoreApplication::exec();

    TTestMainForm main;
    // Constructing a main form makes it the application's main form, and the page then finds it
    // without another message.
    EXPECT_EQ(ApplicationMainForm(), &main);
    EXPECT_EQ(page.MainForm(), &main);
    EXPECT_EQ(Messages.size(), 1);
}

TEST_F(BaseFormTest, TheMainBaseRunsItsFollowUpsFromTheEventLoop)
{
    TTestMainForm main;
    EXPECT_EQ(main.AfterCreates, 0);
    EXPECT_EQ(main.minimumSize(), QSize(400, 250));
    // The after-create hook has not run during construction; it runs once events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(main.AfterCreates, 1);

    // Each show leads to one after-show call on the next event processing, while after-create
    // stays at one however often the form is shown.
    for (int shows = 1; shows <= 2; ++shows) {
        main.show();
        EXPECT_EQ(main.AfterShows, shows - 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(main.AfterShows, shows);
        main.hide();
    }
    EXPECT_EQ(main.AfterCreates, 1);
}

TEST_F(BaseFormTest, TheEditBaseEndsWithSaveOrCancelAndKeepsItsButtonsRight)
{
    TfrmBaseEdit edit;
    edit.show();
    // Default layout: the bottom panel is 41 high across the width, Save sits 8 px from the right
    // edge (635-552-75) and Cancel 6 px left of Save.
    EXPECT_EQ(edit.size(), QSize(635, 337));
    EXPECT_EQ(edit.Panel1->geometry(), QRect(0, 296, 635, 41));
    EXPECT_EQ(edit.btnCancel->geometry(), QRect(471, 8, 75, 25));
    EXPECT_EQ(edit.btnSave->geometry(), QRect(552, 8, 75, 25));
    EXPECT_EQ(edit.btnSave->text(), u"Save"_s);
    edit.resize(305, 337);
    QCoreApplication::processEvents();
    // After the resize the buttons keep their distance from the right: 305 - 75 - 8 = 222.
    EXPECT_EQ(edit.btnSave->geometry(), QRect(222, 8, 75, 25));
    edit.hide();

    struct TCase
    {
        const char *Name;
        std::function<void(TfrmBaseEdit &)> Answer;
        TModalResult Result;
    };
    // Save ends with mrOk; Cancel, Escape and closing the window all end with mrCancel.
    const TCase cases[] = {
        {"save", [](TfrmBaseEdit &AEdit) { QTest::mouseClick(AEdit.btnSave, Qt::LeftButton); }, mrOk},
        {"cancel", [](TfrmBaseEdit &AEdit) { QTest::mouseClick(AEdit.btnCancel, Qt::LeftButton); }, mrCancel},
        {"escape", [](TfrmBaseEdit &AEdit) { QTest::keyClick(&AEdit, Qt::Key_Escape); }, mrCancel},
        {"title bar", [](TfrmBaseEdit &AEdit) { AEdit.close(); }, mrCancel},
    };
    for (const TCase &c : cases) {
        TfrmBaseEdit dialog;
        WhenModal([&](QWidget *) { c.Answer(dialog); });
        EXPECT_EQ(dialog.ShowModal(), c.Result) << c.Name;
        // Asking to show no form gives mrNone.
        EXPECT_EQ(ShowFormModal(nullptr), mrNone);
    }

    // A failing save shows its error and leaves the dialog open.
    TSaveFailingEdit failing;
    // reject ends the run with mrCancel once visibility after the failed save has been checked.
    WhenModal([&](QWidget *) {
        QTest::mouseClick(failing.btnSave, Qt::LeftButton);
        EXPECT_TRUE(failing.isVisible());
        failing.reject();
    });
    EXPECT_EQ(failing.ShowModal(), mrCancel);
    ASSERT_EQ(Messages.size(), 1);
    // The failure is reported as an exception message carrying the thrown text.
    EXPECT_EQ(Messages[0].Kind, TMessageBoxKind::Exception);
    EXPECT_EQ(Messages[0].Text, u"Cannot save"_s);
}
