#include "PrivateFolders.h"
#include "uClient.SingleInstance.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A runtime and configuration folder of the test's own, for this process and the programs it
// starts.
class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ASSERT_FALSE(MakeRuntimeFolder(Dir.path()).isEmpty());
        FPreviousRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", Dir.filePath(u"runtime"_s).toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", FPreviousRuntime); }

    // The program, started with the test's folders on the offscreen platform.
    std::unique_ptr<QProcess> StartProgram()
    {
        auto program = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_RUNTIME_DIR"_s, Dir.filePath(u"runtime"_s));
        environment.insert(u"XDG_CONFIG_HOME"_s, Dir.filePath(u"config"_s));
        environment.insert(u"LOCALAPPDATA"_s, Dir.filePath(u"local"_s));
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        program->setProcessEnvironment(environment);
        program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program->start(QString::fromLocal8Bit(CLIENT_PROGRAM), {u"/server:127.0.0.1:9"_s});
        EXPECT_TRUE(program->waitForStarted(10000));
        return program;
    }

    QTemporaryDir Dir;

private:
    QByteArray FPreviousRuntime;
};

} // namespace

// The first instance here, the program as the second: it tells the first and ends with 0.
TEST_F(SingleInstanceTest, ASecondStartOfTheProgramTellsTheFirstAndEndsWithZero)
{
    TSingleInstance first(u"Tallyhaul"_s);
    ASSERT_TRUE(first.Claim());
    QSignalSpy activated(&first, &TSingleInstance::Activated);

    const std::unique_ptr<QProcess> second = StartProgram();
    EXPECT_TRUE(activated.wait(20000));
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(activated.size(), 1);
}

// A lock and a socket left by a program that was killed are taken over; later starts are told.
TEST_F(SingleInstanceTest, ALockAndSocketOfACrashedRunAreTakenOver)
{
    TSingleInstance probe(u"Tallyhaul"_s);
    const std::unique_ptr<QProcess> crashed = StartProgram();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(probe.ServerName()); }, 20000));
    EXPECT_TRUE(QFileInfo::exists(probe.LockFileName()));
    EXPECT_FALSE(probe.Claim());
    crashed->kill();
    ASSERT_TRUE(crashed->waitForFinished(10000));
    EXPECT_TRUE(QFileInfo::exists(probe.LockFileName()));
    EXPECT_TRUE(QFileInfo::exists(probe.ServerName()));

    TSingleInstance first(u"Tallyhaul"_s);
    ASSERT_TRUE(first.Claim());
    QSignalSpy activated(&first, &TSingleInstance::Activated);
    TSingleInstance second(u"Tallyhaul"_s);
    EXPECT_FALSE(second.Claim());
    EXPECT_TRUE(second.NotifyRunningInstance());
    EXPECT_TRUE(activated.wait(10000));
}

TEST_F(SingleInstanceTest, EachProgramKindHasItsOwnInstance)
{
    TSingleInstance tallyhaul(u"Tallyhaul"_s);
    TSingleInstance clientApp(u"ClientApp"_s);
    EXPECT_NE(tallyhaul.LockFileName(), clientApp.LockFileName());
    EXPECT_NE(tallyhaul.ServerName(), clientApp.ServerName());
    EXPECT_TRUE(tallyhaul.LockFileName().startsWith(Dir.filePath(u"runtime/Tallyhaul-"_s)));
    EXPECT_TRUE(tallyhaul.Claim());
    EXPECT_TRUE(clientApp.Claim());
    EXPECT_FALSE(TSingleInstance(u"Tallyhaul"_s).Claim());
    EXPECT_FALSE(TSingleInstance(u"ClientApp"_s).Claim());
}

// The answer to a second start goes to the active dialog (the login, a message) when there is
// one, else to the main window, restored when it was minimised.
TEST_F(SingleInstanceTest, TheActiveDialogOrTheRestoredMainWindowComesToTheFront)
{
    QWidget mainWindow;
    mainWindow.resize(400, 300);
    mainWindow.showMinimized();
    ASSERT_TRUE(mainWindow.isMinimized());
    ActivateApplicationWindow(&mainWindow);
    EXPECT_FALSE(mainWindow.isMinimized());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&mainWindow));

    QDialog login;
    QWidget other;
    other.show();
    QMetaObject::invokeMethod(
        &login,
        [&] {
            other.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
            ActivateApplicationWindow(&mainWindow);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&login));
            EXPECT_EQ(QApplication::activeWindow(), &login);
            login.accept();
        },
        Qt::QueuedConnection);
    login.exec();
}
