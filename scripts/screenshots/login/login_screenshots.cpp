// Shows the message dialog and the login dialog as a user sees them and saves each as a PNG
// into the folder given as the first argument.
#include "Login.Form.h"
#include "uMessageDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

void Save(QWidget &AWidget, const QString &AFolder, const QString &AName)
{
    AWidget.show();
    if (!QTest::qWaitForWindowExposed(&AWidget))
        qWarning("%s was not exposed", qUtf8Printable(AName));
    const QString path = QDir(AFolder).filePath(AName + QStringLiteral(".png"));
    if (!AWidget.grab().save(path))
        qWarning("cannot write %s", qUtf8Printable(path));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();

    struct TShot
    {
        const char *Name;
        QString Caption, Text;
        TMsgDlgType Type;
        QList<TMsgDlgBtn> Buttons;
        TMsgDlgBtn Default;
    };
    const TShot shots[] = {
        {"messagedialog-ok", QStringLiteral("Login"), QStringLiteral("Server not found!"), mtInformation, {mbOK}, mbOK},
        {"messagedialog-yesno",
         QStringLiteral("Exit"),
         QStringLiteral("Are you sure you want to exit?"),
         mtConfirmation,
         {mbYes, mbNo},
         mbYes},
        {"messagedialog-long",
         QStringLiteral("Upload robot file"),
         QStringLiteral("The result file holds 214 lines; line 12 names rack 9 twice, line 40 has no milking time "
                        "and line 77 a yield of 120 litres, which is more than a cow gives in one milking. "
                        "Correct the file on the robot and upload it again."),
         mtError,
         {mbOK},
         mbOK},
        {"messagedialog-cancel",
         QStringLiteral("Upload robot file"),
         QStringLiteral("Retry the upload?"),
         mtWarning,
         {mbRetry, mbCancel},
         mbRetry},
    };
    for (const TShot &shot : shots) {
        const auto dialog = CreateMessageDialog(shot.Caption, shot.Text, shot.Type, shot.Buttons, shot.Default);
        Save(*dialog, folder, QString::fromLatin1(shot.Name));
    }

    // The login dialog with private settings, as a user fills it in.
    QTemporaryDir home;
    qputenv("LOCALAPPDATA", home.path().toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
    QCoreApplication::setApplicationName(QStringLiteral("Tallyhaul"));
    TfrmLogin empty(QStringList{});
    Save(empty, folder, QStringLiteral("login-empty"));
    TfrmLogin filled(QStringList{QStringLiteral("/server:https://farm.example:8443"),
                                 QStringLiteral("/username:milker"), QStringLiteral("/password:secret")});
    Save(filled, folder, QStringLiteral("login-filled"));
    return 0;
}
