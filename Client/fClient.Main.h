#pragma once

#include "Shared.TDIManager.Intf.h"
#include "fClient.Base.Main.h"
#include "fClient.Base.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ITranslationManager;
class QLabel;
class QTimer;
class QToolButton;
class TvelLookAndFeelController;
class TvelProgressPanel;
class TvelStatusBar;

// Where the push channel connects: the REST server's host and port, TLS exactly for "https://".
struct TPushChannelTarget
{
    QString Host;
    int Port = 0;
    bool UseTLS = false;
};
TPushChannelTarget PushChannelTarget(const QString &AProto, const QString &AServer, int APort);

// The program's main window: the company's banner strip, a top bar with the active tab's
// caption and the back and close buttons, and the tab host of every opened function, the menu
// page first. Created, it prepares the tabs, the language file and the server-error handler;
// its first showing (FormShow) runs the login, connects the push channel, shows the splash,
// asks the server for its version and company layout, then shows the window and opens the
// menu page from the event loop. Its destructor frees the tabs and then the manager container.
// Main thread only.
class TfrmClientMain : public TfrmBaseMain, public IClientMainForm, public ITDIManagerChangeNotification
{
    Q_OBJECT
public:
    explicit TfrmClientMain(QWidget *AParent = nullptr);
    ~TfrmClientMain() override;

    // The first showing; False when the program ends instead (login failed or cancelled).
    bool FormShow();

    bool TestMode() const { return FTestMode; }
    // The program was told to end: by a failed start, the exit question or an accepted close.
    bool Terminated() const { return FTerminated; }
    // Ends the program without asking anything more.
    void TerminateApplication();

    // IClientMainForm.
    void OpenMainMenu(bool AFlag) override;
    TvelLookAndFeelController *LookAndFeelController() const override { return velLookAndFeelController; }

    // ITDIManagerChangeNotification.
    void TabChanging() override {}
    void TabChanged() override { UpdateTopBarCaption(); }

    // The server-error handler of the REST layer: hides the busy indicator, then shows the rights
    // message for 403 and the transport's text for status 0; nothing for any other status.
    void ShowServerError(int AStatus, const QString &AText);
    // The text the push channel announces the client with, the computer's name escaped so that
    // it stays one JSON-like string.
    static QString BuildIdentificationMessage(const QString &AComputerName);
    // The locale id the language is chosen by: the last "/LANGUAGE:" argument (any case) read as
    // a number, -1 when it is not one; 1043 without one.
    static int LocaleIdFromArguments(const QStringList &AArguments);
    // Makes the folder with its parents; a message when that fails.
    static void EnsureTempFolder(const QString &AFolder);
    // Any image format Qt reads; raises Exception for data it cannot read.
    static QImage SmartImageToBitmap(const QByteArray &AData);

    // Added to the translation manager's language-changed event once the language file is
    // open: the window's caption follows the new language.
    void OnLanguageChanged(QObject *ASender);

    void imgBackClick();
    void imgCloseClick();
    void actnExitExecute() { TerminateApplication(); }
    void tmrOpenMenuDelayTimer();
    void UpdateTopBarCaption();
    void SetVersionInfo();
    void LoadCompanyLayout();

    // The design's controls.
    QWidget *panelTop;
    QLabel *imgBannerLeft;
    QLabel *imgBannerRight;
    QWidget *pnlTopBar;
    QLabel *lblTopBarCaption;
    QToolButton *imgBack;
    QToolButton *imgClose;
    QWidget *pnlPageControl;
    TvelStatusBar *velStatusBar;
    TvelLookAndFeelController *velLookAndFeelController;
    QTimer *tmrOpenMenuDelay;

signals:
    // The application's event loop should end (the program connects it to quit).
    void TerminateRequested();

protected:
    void closeEvent(QCloseEvent *AEvent) override;
    bool event(QEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void CreateControls();
    bool DoUserLogin();
    // "Client App" (with the test-mode mark after the login), or the versions once the server
    // told its own, in the current language.
    void UpdateCaption();
    // The left banner at the left end of the strip, the right one at the right end as far as it
    // fits beside the left one: what does not fit is cut off on its left.
    void PlaceBanners();
    bool FormCloseQuery();
    // The active tab's form when it is one of the client's pages and busy.
    bool ActiveFormIsBusy() const;

    bool FTestMode = false;
    bool FTerminated = false;
    bool FMarkTestMode = false;
    // None until the server's version reply was read.
    std::optional<QString> FServerVersion;
    std::weak_ptr<ITranslationManager> FTranslationManager;
    // The least size of the window whatever its pages need.
    QSize FDesignMinimumSize;
    // The company's banners as loaded; the right one's label may show only its right part.
    QPixmap FLeftBanner;
    QPixmap FRightBanner;
    std::unique_ptr<TvelProgressPanel> ppOverallProgress;
};
