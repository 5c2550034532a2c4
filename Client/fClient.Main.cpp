/*
 * Builds and runs the client's main window. It has a banner panel, a bar with back and close
 * glyphs and the current tab's caption, the page area handed to the TDI manager, and a hidden
 * status bar. The constructor creates the controls, reads the command line, loads the language
 * dictionary and hooks server errors. FormShow then logs in, connects the push channel, fetches
 * the server version asynchronously and the company layout synchronously, and starts the timer
 * that opens the menu tab. Closing goes through FormCloseQuery unless TerminateApplication already
 * ran, and that method acts only once.
 */
#include "fClient.Main.h"

#include "JsonWrapper.h"
#include "Login.Form.h"
#include "RestServer.Base.BusyManager.Intf.h"
#include "Shared.Base.Utils.h"
#include "Shared.EventGuard.h"
#include "Shared.ManagerContainer.h"
#include "Shared.TDITabControl.h"
#include "Shared.TranslationManager.h"
#include "Shared.WebSocketManager.h"
#include "Splash.Form.h"
#include "SysUtils.Format.h"
#include "fClient.Menu.h"
#include "uClient.BusyManager.h"
#include "uClient.ColorText.h"
#include "uClient.RestActionManager.h"
#include "uClient.TDIManager.h"
#include "uMessageDialog.h"
#include "uRestObjects.Company.h"
#include "uSO.Options.h"
#include "uSO.h"
#include "velLookAndFeel.h"
#include "velStatusBar.h"
#include "velStatusBarPanels.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr TColor clGray = 0x808080;
constexpr TColor TopPanelColor = 139;
// Used when no /LANGUAGE: switch is given.
constexpr int DefaultLocaleId = 1043;
// The side, in pixels, of both the glyph pixmaps and their buttons.
constexpr int GlyphSize = 35;

// The top bar's glyphs, white on the bar: an arrow to the left, and a cross.
QIcon Glyph(bool ABack)
{
    QPixmap pixmap(GlyphSize, GlyphSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (ABack) {
        // 17.5 is half of the 35-pixel glyph, so the arrow sits on the vertical centre. The
        // cross's ends at 11 and 24 are centred on the same point.
        painter.drawLine(QPointF(9, 17.5), QPointF(26, 17.5));
        painter.drawPolyline(QPolygonF({{16, 10.5}, {9, 17.5}, {16, 24.5}}));
    } else {
        painter.drawLine(QPointF(11, 11), QPointF(24, 24));
        painter.drawLine(QPointF(24, 11), QPointF(11, 24));
    }
    return QIcon(pixmap);
}

QToolButton *GlyphButton(QWidget *AParent, const char *AName, bool ABack)
{
    auto *button = new QToolButton(AParent);
    button->setObjectName(QLatin1String(AName));
    button->setFixedSize(GlyphSize, GlyphSize);
    button->setAutoRaise(true);
    // Clicking a glyph does not move keyboard focus away from the page.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(Glyph(ABack));
    button->setIconSize(QSize(GlyphSize, GlyphSize));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    return button;
}

QString Translate(const char *AText)
{
    return TfrmBaseMain::TranslateText(QString::fromUtf8(AText));
}

} // namespace

TPushChannelTarget PushChannelTarget(const QString &AProto, const QString &AServer, int APort)
{
    return {AServer, APort, AProto.toLower() == QLatin1String("https://")};
}

// Takes the minimum size before any control exists. event() never lets the window go below it.
TfrmClientMain::TfrmClientMain(QWidget *AParent) : TfrmBaseMain(AParent), FDesignMinimumSize(minimumSize())
{
    CreateControls();

    // FormCreate.
    FTestMode = FindCmdLineSwitch(QStringLiteral("testmode"));
    DefaultJsonDateTimeBehavior = dtbNoTZ;
    // The TDI manager must exist before its tab control is set up below and before any page opens.
    InitializeTDIManager(pnlPageControl);
    TDIManager()->GetTabControl()->SetLookAndFeel(TcxLookAndFeelKind::lfFlat, false);
    TDIManager()->GetTabControl()->SetCloseButtonMode(cbmNone);
    const int localeId = LocaleIdFromArguments(CmdLineArguments());
    EnsureTempFolder(QDir::tempPath());

    const QString languageFile = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Language.vdic"));
    const std::shared_ptr<ITranslationManager> translation = TTranslationManager::Instance();
    // If the dictionary cannot be loaded, the program ends. The return skips the language
    // subscription and the server-error hook.
    if (!translation->LoadDictionary(languageFile, localeId)) {
        ShowMessageDialog(Translate("Translation"), Translate("Unable to open language file!"), mtError, {mbOK}, mbOK);
        TerminateApplication();
        return;
    }
    // The destructor removes this handler. Only a weak reference to the manager is kept, so the
    // window does not keep it alive.
    translation->GetOnLanguageChanged().Add(TNotifyEvent(this, &TfrmClientMain::OnLanguageChanged));
    FTranslationManager = translation;

    // Through the QPointer, a server error reported after the window is destroyed does nothing.
    const QPointer<TfrmClientMain> self(this);
    RestActionManager()->SetServerErrorProc([self](int AStatus, const QString &AText) {
        if (self)
            self->ShowServerError(AStatus, AText);
    });
}

TfrmClientMain::~TfrmClientMain()
{
    // The translation manager may outlive the window, or be gone already at shutdown.
    if (const std::shared_ptr<ITranslationManager> translation = FTranslationManager.lock())
        translation->GetOnLanguageChanged().Remove(TNotifyEvent(this, &TfrmClientMain::OnLanguageChanged));
    // The pages go while the managers they use still exist; then the managers.
    delete pnlPageControl;
    pnlPageControl = nullptr;
    // The managers are freed last, after the pages that use them.
    FreeManagerContainer();
}

void TfrmClientMain::CreateControls()
{
    setObjectName(QStringLiteral("frmClientMain"));
    setWindowTitle(QStringLiteral("Client App"));
    resize(1008, 729);
    SetBackgroundColor(this, clGray);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    panelTop = new QWidget(this);
    panelTop->setObjectName(QStringLiteral("panelTop"));
    panelTop->setFixedHeight(100);
    SetBackgroundColor(panelTop, TopPanelColor);
    imgBannerLeft = new QLabel(panelTop);
    imgBannerLeft->setObjectName(QStringLiteral("imgBannerLeft"));
    imgBannerRight = new QLabel(panelTop);
    imgBannerRight->setObjectName(QStringLiteral("imgBannerRight"));
    for (QLabel *banner : {imgBannerLeft, imgBannerRight}) {
        banner->setAttribute(Qt::WA_TranslucentBackground);
        banner->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    // The banners are placed by hand, so that they ask the window for no width of their own.
    panelTop->installEventFilter(this);
    layout->addWidget(panelTop);

    pnlTopBar = new QWidget(this);
    pnlTopBar->setObjectName(QStringLiteral("pnlTopBar"));
    pnlTopBar->setFixedHeight(36);
    QFont barFont(QStringLiteral("Tahoma"));
    barFont.setPixelSize(19);
    pnlTopBar->setFont(barFont);
    QPalette barPalette = pnlTopBar->palette();
    barPalette.setColor(QPalette::WindowText, Qt::white);
    pnlTopBar->setPalette(barPalette);
    auto *barLayout = new QHBoxLayout(pnlTopBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    imgBack = GlyphButton(pnlTopBar, "imgBack", true);
    imgClose = GlyphButton(pnlTopBar, "imgClose", false);
    lblTopBarCaption = new QLabel(pnlTopBar);
    lblTopBarCaption->setObjectName(QStringLiteral("lblTopBarCaption"));
    lblTopBarCaption->setAlignment(Qt::AlignCenter);
    // A long tab caption is cut rather than widening the window's minimum.
    lblTopBarCaption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    barLayout->addWidget(imgBack);
    barLayout->addWidget(lblTopBarCaption, 1);
    barLayout->addWidget(imgClose);
    layout->addWidget(pnlTopBar);

    pnlPageControl = new QWidget(this);
    pnlPageControl->setObjectName(QStringLiteral("pnlPageControl"));
    SetBackgroundColor(pnlPageControl, clGray);
    auto *pageLayout = new QVBoxLayout(pnlPageControl);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlPageControl, 1);

    velStatusBar = new TvelStatusBar(this);
    velStatusBar->setObjectName(QStringLiteral("velStatusBar"));
    velStatusBar->setFixedHeight(19);
    // The status bar is created hidden, with a single progress panel 50 wide.
    ppOverallProgress = std::make_unique<TvelProgressPanel>();
    ppOverallProgress->SetWidth(50);
    velStatusBar->Add(ppOverallProgress.get());
    layout->addWidget(velStatusBar);
    velStatusBar->setVisible(false);

    velLookAndFeelController = new TvelLookAndFeelController(this);
    velLookAndFeelController->setObjectName(QStringLiteral("velLookAndFeelController"));

    tmrOpenMenuDelay = new QTimer(this);
    tmrOpenMenuDelay->setObjectName(QStringLiteral("tmrOpenMenuDelay"));
    // The timer is not single-shot. Its handler stops it on the first tick, which opens the menu
    // tab and shows the window.
    tmrOpenMenuDelay->setInterval(1);
    // Every handler goes through RunGuarded, like the two glyph clicks below.
    connect(tmrOpenMenuDelay, &QTimer::timeout, this, [this] { RunGuarded([this] { tmrOpenMenuDelayTimer(); }); });

    connect(imgBack, &QToolButton::clicked, this, [this] { RunGuarded([this] { imgBackClick(); }); });
    connect(imgClose, &QToolButton::clicked, this, [this] { RunGuarded([this] { imgCloseClick(); }); });
}

int TfrmClientMain::LocaleIdFromArguments(const QStringList &AArguments)
{
    int localeId = DefaultLocaleId;
    const QLatin1String prefix("/LANGUAGE:");
    // Index 0, the program itself, is skipped, and the last matching switch wins. "/language:7"
    // gives 7, while "/LANGUAGE:abc" gives -1.
    for (qsizetype i = 1; i < AArguments.size(); ++i) {
        const QString &argument = AArguments[i];
        if (argument.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0)
            localeId = StrToIntDef(argument.mid(prefix.size()), -1);
    }
    return localeId;
}

void TfrmClientMain::EnsureTempFolder(const QString &AFolder)
{
    // A folder that exists or can be created needs nothing more. Otherwise an error is shown, and
    // startup goes on.
    if (QDir(AFolder).exists() || QDir().mkpath(AFolder))
        return;
    ShowMessageDialog(Translate("Client App"), Format(Translate("Cannot create the folder '%s'."), {AFolder}), mtError,
                      {mbOK}, mbOK);
}

void TfrmClientMain::ShowServerError(int AStatus, const QString &AText)
{
    // The busy indicator is hidden before any dialog appears.
    BusyManager()->HideBusy();
    // 403 gets the rights message, and status 0 with text shows that text, translated. Any other
    // status shows nothing here.
    if (AStatus == 403)
        ShowMessageDialog(Translate("Server error"),
                          Translate("You do not have the required user rights for this action."), mtInformation, {mbOK},
                          mbOK);
    else if (AStatus == 0 && !AText.isEmpty())
        ShowMessageDialog(Translate("Server error"), TranslateText(AText), mtError, {mbOK}, mbOK);
}

QString TfrmClientMain::BuildIdentificationMessage(const QString &AComputerName)
{
    QString name = AComputerName;
    // Backslashes are doubled before quotes are escaped; the other order would double the
    // backslash just added before each quote. For example, A"B\C becomes A\"B\\C.
    name.replace(u'\\', QStringLiteral("\\\\"));
    name.replace(u'"', QStringLiteral("\\\""));
    return QStringLiteral("{action: \"identification\", data: {computername:\"") + name +
           QStringLiteral("\", clienttype:\"CLIENT\"}}");
}

bool TfrmClientMain::FormShow()
{
    // A cancelled login ends the program, and FormShow reports false.
    if (!DoUserLogin())
        return false;
    // The test-mode mark shows in the caption only after a login.
    FMarkTestMode = FTestMode;
    UpdateCaption();
    TfrmSplash::ShowSplash();
    // Stopped on its first tick, which opens the menu tab and makes the window visible.
    tmrOpenMenuDelay->start();
    velLookAndFeelController->SetBlend(false);
    velLookAndFeelController->SetTheme(QStringLiteral("TvelThemeQOR"));
    // Asynchronous: the caption changes only when the version reply arrives.
    SetVersionInfo();
    LoadCompanyLayout();
    TfrmSplash::CloseSplash();
    showMaximized();
    raise();
    activateWindow();
    return true;
}

bool TfrmClientMain::DoUserLogin()
{
    if (!TfrmLogin::Execute()) {
        TerminateApplication();
        return false;
    }
    const auto rest = RestActionManager();
    const TPushChannelTarget target = PushChannelTarget(rest->GetProto(), rest->GetServer(), rest->GetPort());
    // The identification is passed as a function, so the message is built when the socket manager
    // asks for it.
    WebSocketManager()->Connect(
        target.Host, target.Port, QStringLiteral("restapi"),
        [] { return BuildIdentificationMessage(GetLocalComputerName()); }, target.UseTLS);
    return true;
}

void TfrmClientMain::SetVersionInfo()
{
    const QPointer<TfrmClientMain> self(this);
    RestActionManager()
        ->CreateRestAction()
        ->SetCaller(this)
        ->SetRestURI(QStringLiteral("/version"))
        ->GetASync([self](const IRestResultPtr &ARestResult) {
            // Any exception from parsing the reply or reading VERSION is swallowed, leaving the
            // caption as it was.
            try {
                // The window may be gone by the time the reply arrives.
                if (!self)
                    return;
                const TJsonValue reply = Json::Parse(ARestResult->GetContent());
                const TJsonValue *object = Json::AsObject(reply);
                if (!object)
                    return;
                self->FServerVersion = Json::AsString(object->at("VERSION"));
                self->UpdateCaption();
            } catch (...) {
            }
        });
}

void TfrmClientMain::UpdateCaption()
{
    // A known server version takes precedence and drops the test-mode mark. Otherwise test mode
    // adds "[TESTMODE]", and the plain name comes last.
    if (FServerVersion)
        setWindowTitle(Format(Translate("Client: %s Server: %s"),
                              {GetFileVersionString(QCoreApplication::applicationFilePath(), false), *FServerVersion}));
    else if (FMarkTestMode)
        setWindowTitle(QStringLiteral("%1 [%2]").arg(Translate("Client App"), QStringLiteral("TESTMODE")));
    else
        setWindowTitle(Translate("Client App"));
}

void TfrmClientMain::OnLanguageChanged(QObject *)
{
    // A translation that does not fit the caption's format leaves the caption as it was, as in
    // the version reply.
    try {
        UpdateCaption();
    } catch (...) {
    }
}

QImage TfrmClientMain::SmartImageToBitmap(const QByteArray &AData)
{
    QImage image;
    // QImage picks the format from the bytes. A failure throws, and LoadCompanyLayout turns that
    // into its error message.
    if (!image.loadFromData(AData))
        throw Exception(QStringLiteral("Unsupported image format"));
    return image;
}

void TfrmClientMain::LoadCompanyLayout()
{
    IRestResultPtr result;
    // Synchronous. A failed or missing reply leaves the banners and colour as they were, with no
    // message.
    RestActionManager()->CreateRestAction()->SetRestURI(QStringLiteral("/company/editform"))->Get(result);
    if (!result || !result->GetSuccessful())
        return;
    try {
        const std::unique_ptr<TCompanyEditFormFull> layout =
            Deserialize::FromJSon<TCompanyEditFormFull>(result->GetContent());
        if (!layout)
            throw Exception(QStringLiteral("No company layout"));
        // The value is reset before each lookup, so a failed lookup cannot leave the previous
        // kind's value behind.
        TCompanyMetaValue *value = nullptr;
        // Meta kind 101 holds the left banner and 102 the right one.
        const std::pair<quint8, QPixmap *> banners[] = {{101, &FLeftBanner}, {102, &FRightBanner}};
        for (const auto &[kind, banner] : banners) {
            value = nullptr;
            if (layout->GetMetaValue(kind, value) && value->Data()) {
                *banner = QPixmap::fromImage(SmartImageToBitmap(value->Data()->Bytes()));
                // The banners are placed again after each picture arrives, using the panel's
                // current width.
                PlaceBanners();
            }
        }
        value = nullptr;
        if (layout->GetMetaValue(103, value) && !value->Value().GetValueOrDefault().isEmpty()) {
            const TColor color = StringToColor(value->Value().GetValueOrDefault());
            // A converted colour of 0 leaves the panel's colour unchanged.
            if (color != 0)
                SetBackgroundColor(panelTop, color);
        }
    } catch (...) {
        // Any failure, whether of reading, decoding or a missing layout, ends here with one plain
        // message.
        ShowPlainMessage(QCoreApplication::applicationName(), QStringLiteral("Logo load failed!"), mtError, {mbOK});
    }
}

void TfrmClientMain::PlaceBanners()
{
    imgBannerLeft->setPixmap(FLeftBanner);
    imgBannerLeft->setGeometry(0, 0, FLeftBanner.width(), FLeftBanner.height());
    // For example, a panel 800 wide with a left banner of 300 and a right one of 600 gives room
    // 500 and shown 500. The rightmost 500 columns, copied from x 100, are placed at x 300. A
    // panel narrower than the left banner gives room 0 and hides the right one.
    const int room = std::max(0, panelTop->width() - FLeftBanner.width());
    const int shown = std::min(FRightBanner.width(), room);
    // A label shows a picture wider than itself misplaced on a scaled screen, so it gets only
    // the part that fits.
    imgBannerRight->setPixmap(shown == FRightBanner.width()
                                  ? FRightBanner
                                  : FRightBanner.copy(FRightBanner.width() - shown, 0, shown, FRightBanner.height()));
    imgBannerRight->setGeometry(panelTop->width() - shown, 0, shown, FRightBanner.height());
}

bool TfrmClientMain::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // The right banner is anchored to the panel's right edge, so every resize places it again.
    if (AWatched == panelTop && AEvent->type() == QEvent::Resize)
        PlaceBanners();
    return TfrmBaseMain::eventFilter(AWatched, AEvent);
}

bool TfrmClientMain::event(QEvent *AEvent)
{
    const bool result = TfrmBaseMain::event(AEvent);
    // The layout has just taken in what the pages need: the window keeps to it, and never goes
    // below its design minimum.
    if (AEvent->type() == QEvent::LayoutRequest && layout())
        setMinimumSize(layout()->totalMinimumSize().expandedTo(FDesignMinimumSize));
    return result;
}

void TfrmClientMain::tmrOpenMenuDelayTimer()
{
    // Stopped first, so the menu opens once.
    tmrOpenMenuDelay->stop();
    OpenMainMenu(false);
    setVisible(true);
}

void TfrmClientMain::OpenMainMenu(bool)
{
    // Form id 0 opens the menu page.
    TDIManager()->OpenFormByID(0, false);
}

void TfrmClientMain::UpdateTopBarCaption()
{
    const TTDITabControl *tabs = TDIManager()->GetTabControl();
    // With no tab control, the index is -1.
    const int index = tabs ? tabs->TabIndex() : -1;
    // The menu tab (0) and a missing tab both leave the caption empty.
    lblTopBarCaption->setText(index > 0 ? tabs->TabCaption(index) : QString());
}

bool TfrmClientMain::ActiveFormIsBusy() const
{
    // A page that is not a TfrmClientBase counts as not busy.
    const auto *page = dynamic_cast<const TfrmClientBase *>(TDIManager()->GetActiveForm());
    return page && page->FormIsBusy();
}

void TfrmClientMain::imgBackClick()
{
    const auto tdi = TDIManager();
    // With no page, or a busy one, the click does nothing.
    if (!tdi->GetActiveForm() || ActiveFormIsBusy())
        return;
    TTDITabControl *tabs = tdi->GetTabControl();
    // Ctrl jumps to the first tab. Otherwise the click moves one tab to the left, from 3 to 2 for
    // example, and on tab 0 nothing happens.
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier)
        tabs->SetTabIndex(0);
    else if (tabs->TabIndex() > 0)
        tabs->SetTabIndex(tabs->TabIndex() - 1);
}

void TfrmClientMain::imgCloseClick()
{
    const auto tdi = TDIManager();
    QWidget *active = tdi->GetActiveForm();
    if (!active || ActiveFormIsBusy())
        return;
    // On the menu page, close means exit after confirmation. Any other page just closes its tab.
    if (qobject_cast<TfrmClientMenu *>(active)) {
        if (ShowMessageDialog(QCoreApplication::applicationName(), Translate("Are you sure you want to exit?"),
                              mtConfirmation, {mbYes, mbNo}, mbYes) == mrYes)
            TerminateApplication();
        return;
    }
    tdi->CloseActiveTab(false);
}

bool TfrmClientMain::FormCloseQuery()
{
    if (ActiveFormIsBusy())
        return false;
    const auto tdi = TDIManager();
    if (ShowMessageDialog(Translate("Client App"), Translate("Are you sure you want to exit?"), mtConfirmation,
                          {mbYes, mbNo}, mbYes) != mrYes)
        return false;
    tdi->CloseAllTabs(false, false, -1);
    // True only if no form remains, so a page that stays open keeps the window open.
    return tdi->GetFormCount() == 0;
}

void TfrmClientMain::closeEvent(QCloseEvent *AEvent)
{
    // A program that was told to end asks nothing more.
    bool canClose = FTerminated;
    if (!canClose) {
        try {
            canClose = FormCloseQuery();
        } catch (...) {
            // An exception is shown, and the close is refused.
            ShowCurrentException();
        }
    }
    AEvent->setAccepted(canClose);
    // TerminateApplication acts only once, so a repeated close does nothing more.
    if (canClose)
        TerminateApplication();
}

void TfrmClientMain::TerminateApplication()
{
    // FTerminated makes the signal fire at most once and lets closeEvent skip its question.
    if (FTerminated)
        return;
    FTerminated = true;
    tmrOpenMenuDelay->stop();
    emit TerminateRequested();
}
