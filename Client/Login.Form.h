#pragma once

#include "RestServer.RestResult.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// Scheme, host and port of the server text the user typed: "myserver", "myserver:8080",
// "https://myserver:8443/path", "user@myserver". The scheme is what stands before "://"
// ("http" when nothing does), the path is ignored. The port is 443 for "https" without one,
// else 80 when it is missing or not a number from 1 to 65535.
struct TServerAddress
{
    QString Scheme;
    QString Host;
    int Port = 80;
};
TServerAddress ParseServerAddress(const QString &AText);

// The dialog in which the user names the server and logs in. It configures the REST action
// manager from what was typed, posts "/login" and, on success, hands the server's menu to the
// menu manager, selects the user's language, loads the rights group and, when asked to,
// remembers the server address (settings value "ServerAddress") and the user name and
// password, enciphered, in the remembered-login file. Main thread only.
class TfrmLogin : public QDialog
{
    Q_OBJECT
public:
    // Reads the command line of the application ("/server:", "/username:", "/password:",
    // "autologin").
    explicit TfrmLogin(QWidget *AOwner = nullptr);
    // The same with the parameters given, without the program's own name.
    TfrmLogin(const QStringList &AParams, QWidget *AOwner = nullptr);
    ~TfrmLogin() override;

    // Shows the dialog modally; True when the login succeeded.
    static bool Execute();

    // The text translated through the program's dictionary, the text itself without one.
    QString Translate(const QString &AStr) const;

    // True while the password the REST action manager holds came from the remembered-login
    // file and the password edit shows only a stand-in.
    bool HasFilledFile() const { return FHasFilledFile; }

    void reject() override;

protected:
    void changeEvent(QEvent *AEvent) override;

private:
    void CreateControls();
    void RetranslateUi();

    void actnOKExecute();
    void actnCancelExecute();
    void alBaseUpdate();
    void edPasswordPropertiesEditValueChanged();
    void edUsernamePropertiesEditValueChanged();
    void cbLanguagePropertiesChange() {}
    void WMAutoLogin();

    void LoadServerAddress();
    void SaveServerAddress();
    void LoadRememberedLogin(const QString &AFileName);
    void SaveRememberedLogin(const QString &AFileName);
    bool IsServerAddressValid() const;
    void ShowConnectionFailed();
    void LoginReplyReceived(const IRestResultPtr &ARestResult);
    void ApplyParams(const QStringList &AParams);

    QLabel *Image1 = nullptr;
    QStackedWidget *pcLogin = nullptr;
    QWidget *tsLogin = nullptr;
    QLabel *lblServer = nullptr;
    QComboBox *cbServer = nullptr;
    QLabel *lblUserName = nullptr;
    QLineEdit *edUsername = nullptr;
    QLabel *lblPassword = nullptr;
    QLineEdit *edPassword = nullptr;
    QLabel *lblLanguage = nullptr;
    QComboBox *cbLanguage = nullptr;
    QCheckBox *chRememberLogin = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QAction *actnOK = nullptr;
    QAction *actnCancel = nullptr;

    bool FHasFilledFile = false;
    // The user name the remembered password belongs to.
    QString FRememberedUsername;
    bool FConnectionErrorSet = false;
};
