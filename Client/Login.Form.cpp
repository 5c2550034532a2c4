#include "Login.Form.h"

#include "IvDictionary.h"
#include "Shared.Base.Utils.h"
#include "Shared.ManagerContainer.h"
#include "Shared.TranslationManager.h"
#include "SysUtils.h"
#include "uClient.MenuManager.h"
#include "uClient.RestActionManager.h"
#include "uClient.RightsManager.h"
#include "uClient.Settings.h"
#include "uEncryption.h"
#include "uMessageDialog.h"
#include "uQOR.Global.h"
#include "uRestObjects.User.h"
#include "uSO.h"
#include "velColors.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStackedWidget>
#include <QStyle>

namespace {
// The dark-red buttons' font height.
constexpr int ButtonFontPixels = 15;

// The section and keys of the remembered-login file; TIniText matches them without regard to case.
const QString RememberedLoginSection = QStringLiteral("Data");
const QString RememberedUserKey = QStringLiteral("gn");
const QString RememberedPasswordKey = QStringLiteral("vc");
// What the password edit shows while the remembered password stands behind it.
const QString DummyPassword = QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022");

// The pieces of the two keys of the remembered login. A file can be read only by a build with
// the same pieces.
const char KeyPiece1[] = "yWcG2ZTdFWYqRZzIAV3cs30YoSND0Ypf9Vp3ZbL5XwuN1R7tdlNR2zdOgybRTOsx";
const char KeyPiece2[] = "8hRQKANtiOZYltmc51g8ecATDATlmM8SyQpJaeaXYOkSw3TZM1oSltECMJsX7Aee";
const char KeyPiece3[] = "XLeOOYBbFkwlQfIvF7ToMH7Tq25KmhVLgxkCf5tpjZUUef36Pw1YhJFWwQN52BU1";
const char KeyPiece4[] = "Gzrz1NifNmE9YJWw9gedpUtEPrdpNe1Jj3K6cgvHCqhnvnzyZlldbizYJKdrG7oG";
const char KeyPiece5[] = "3muFfnNNZsXOWXOthOqT2ziWq13zkmXLfGoppZUDeOP1vJIlyZHYio8lhnPC46b3";
const char KeyWord[] = "5xIIIEnFEW4";

// The key of the remembered user name.
QString UserNameKey()
{
    // Piece 1, the word, then piece 2, in that order; reordering changes the key just as changing
    // a piece does.
    return QLatin1String(KeyPiece1) + QLatin1String(KeyWord) + QLatin1String(KeyPiece2);
}

// The key of the remembered password, which belongs to one user name.
QString PasswordKey(const QString &AUsername)
{
    // The user name sits between pieces 3 and 4, so a password enciphered for one name cannot be
    // deciphered with another. LoadRememberedLogin passes the deciphered name and
    // SaveRememberedLogin passes the edit's text.
    return QLatin1String(KeyPiece3) + AUsername + QLatin1String(KeyPiece4) + QLatin1String(KeyWord) +
           QLatin1String(KeyPiece5);
}

// A translated caption can be wider than the design's fixed width (Dutch "Gebruikersnaam" in a
// label 80 wide): the controls of one row or column then share a smaller font in which every
// caption fits, instead of being cut off.
void FitCaptions(const QList<QPair<QWidget *, int>> &AControls, QFont AFont)
{
    // A caption fits when its advance plus the control's chrome (pixels taken by its decoration,
    // such as a check box indicator) is at most the control's current width.
    const auto fits = [&] {
        for (const auto &[control, chrome] : AControls) {
            const QString caption = control->property("text").toString();
            if (QFontMetrics(AFont).horizontalAdvance(caption) + chrome > control->width())
                return false;
        }
        return true;
    };
    // Pixel-sized fonts shrink one pixel at a time down to 8, point-sized fonts half a point down
    // to 6; at the floor the loop stops even if a caption still overflows. Example: a caption 70
    // wide at 15 px with chrome 8 gives 78 > 75, so 14 px is tried next, and so on.
    if (AFont.pixelSize() > 0) {
        while (!fits() && AFont.pixelSize() > 8)
            AFont.setPixelSize(AFont.pixelSize() - 1);
    } else {
        while (!fits() && AFont.pointSizeF() > 6)
            AFont.setPointSizeF(AFont.pointSizeF() - 0.5);
    }
    // Every control gets the final font, even those that fitted at a larger size, so a row shares
    // one size.
    for (const auto &entry : AControls)
        entry.first->setFont(AFont);
}

// The lines of an ini text. Reading and writing one value keeps every other line, section and
// key as it stands; section and key names are compared without regard to case.
class TIniText
{
public:
    // Splitting on '\n' and chopping a trailing '\r' reads CRLF and LF files alike. The empty
    // piece after a final newline is dropped so Text() adds no blank line per round trip:
    // "a\r\nb\r\n" gives "a", "b" and writes back "a\nb\n".
    explicit TIniText(const QByteArray &AText)
    {
        FLines = QString::fromUtf8(AText).split(QLatin1Char('\n'));
        for (QString &line : FLines)
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
        if (!FLines.isEmpty() && FLines.last().isEmpty())
            FLines.removeLast();
    }

    QString ReadString(const QString &ASection, const QString &AKey) const
    {
        const int line = KeyLine(ASection, AKey);
        // The value after the first '=' is trimmed. A missing section or key yields an empty
        // string, so callers cannot tell missing from empty.
        return line < 0 ? QString() : FLines[line].mid(FLines[line].indexOf(QLatin1Char('=')) + 1).trimmed();
    }

    void WriteString(const QString &ASection, const QString &AKey, const QString &AValue)
    {
        // Written without spaces around '='; an existing line is replaced whole, losing its former
        // spacing.
        const QString entry = AKey + QLatin1Char('=') + AValue;
        const int line = KeyLine(ASection, AKey);
        if (line >= 0) {
            FLines[line] = entry;
            return;
        }
        int header = SectionLine(ASection);
        // A missing section is appended at the end, after a blank separator line when the text
        // does not already end in one.
        if (header < 0) {
            if (!FLines.isEmpty() && !FLines.last().trimmed().isEmpty())
                FLines.append(QString());
            FLines.append(QLatin1Char('[') + ASection + QLatin1Char(']'));
            header = static_cast<int>(FLines.size()) - 1;
        }
        // After the section's last line that is not blank.
        int last = header;
        // The scan stops at the next header. The entry goes after the section's last non-blank
        // line, so blank lines before the next section stay below it; in an empty section it goes
        // right after the header.
        for (int i = header + 1; i < FLines.size() && !IsSectionHeader(FLines[i]); ++i)
            if (!FLines[i].trimmed().isEmpty())
                last = i;
        FLines.insert(last + 1, entry);
    }

    // Always ends in exactly one newline; no lines give "\n".
    QByteArray Text() const { return (FLines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(); }

private:
    // Only a trimmed line both starting with '[' and ending with ']' is a header; "[Data" is an
    // ordinary line.
    static bool IsSectionHeader(const QString &ALine)
    {
        const QString line = ALine.trimmed();
        return line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'));
    }

    int SectionLine(const QString &ASection) const
    {
        for (int i = 0; i < FLines.size(); ++i) {
            const QString line = FLines[i].trimmed();
            // The name between the brackets is trimmed and compared without case. The first match
            // wins, so a later duplicate section is never read or written.
            if (IsSectionHeader(line) &&
                line.mid(1, line.size() - 2).trimmed().compare(ASection, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    int KeyLine(const QString &ASection, const QString &AKey) const
    {
        const int header = SectionLine(ASection);
        if (header < 0)
            return -1;
        for (int i = header + 1; i < FLines.size() && !IsSectionHeader(FLines[i]); ++i) {
            const int equals = FLines[i].indexOf(QLatin1Char('='));
            // Lines without '=' or starting with '=' are skipped; the first matching key in the
            // section wins.
            if (equals > 0 && FLines[i].left(equals).trimmed().compare(AKey, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    QStringList FLines;
};

// A banner of our own: the program's dark red fading into the dialog's grey.
QPixmap Banner(int AWidth, int AHeight)
{
    // The pixmap starts uninitialised; the gradient fill below covers every pixel.
    QPixmap banner(AWidth, AHeight);
    QPainter painter(&banner);
    QLinearGradient gradient(0, 0, AWidth, 0);
    gradient.setColorAt(0, ColorToQColor(139));
    gradient.setColorAt(1, ColorToQColor(0x808080));
    painter.fillRect(banner.rect(), gradient);
    QFont font = painter.font();
    font.setPixelSize(26);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(banner.rect().adjusted(16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, GetAppKindName(1));
    return banner;
}

} // namespace

TServerAddress ParseServerAddress(const QString &AText)
{
    TServerAddress address;
    QString rest = AText.trimmed();
    const int schemeEnd = rest.indexOf(QStringLiteral("://"));
    if (schemeEnd >= 0) {
        address.Scheme = rest.left(schemeEnd).toLower();
        rest = rest.mid(schemeEnd + 3);
    }
    if (address.Scheme.isEmpty())
        address.Scheme = QStringLiteral("http");

    // Without '/', '?' or '#' indexOf yields -1 and left(-1) keeps the whole text, so
    // "myserver:8080" stays intact.
    QString authority = rest.left(rest.indexOf(QRegularExpression(QStringLiteral("[/?#]"))));
    // With no '@', lastIndexOf yields -1 and mid(0) keeps everything; otherwise everything up to
    // the last '@' is dropped.
    authority = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    QString portText;
    if (authority.startsWith(QLatin1Char('['))) {
        // An IPv6 address keeps its brackets, as a URL needs them.
        const int close = authority.indexOf(QLatin1Char(']'));
        // An unclosed bracket leaves the host empty, which IsServerAddressValid rejects.
        address.Host = close < 0 ? QString() : authority.left(close + 1);
        if (close >= 0 && authority.mid(close + 1).startsWith(QLatin1Char(':')))
            portText = authority.mid(close + 2);
    } else {
        // The first colon splits host from port, so an unbracketed "::1" yields an empty host.
        const int colon = authority.indexOf(QLatin1Char(':'));
        address.Host = colon < 0 ? authority : authority.left(colon);
        if (colon >= 0)
            portText = authority.mid(colon + 1);
    }

    bool isNumber = false;
    const int port = portText.toInt(&isNumber);
    // toInt would accept a leading '+', so it is refused here. "0", "70000" or "abc" fall to 80,
    // even after "https", because the port text is not empty.
    if (isNumber && port > 0 && port <= 65535 && !portText.startsWith(QLatin1Char('+')))
        address.Port = port;
    else if (portText.isEmpty() && address.Scheme == QLatin1String("https"))
        address.Port = 443;
    else
        address.Port = 80;
    return address;
}

// mid(1) drops the first argument, the program's own name.
TfrmLogin::TfrmLogin(QWidget *AOwner) : TfrmLogin(CmdLineArguments().mid(1), AOwner) {}

TfrmLogin::TfrmLogin(const QStringList &AParams, QWidget *AOwner) : QDialog(AOwner)
{
    // The controls must exist before languages, settings and parameters are put into them.
    CreateControls();

    const std::shared_ptr<ITranslationManager> translation = TTranslationManager::Instance();
    // Filling and selecting languages must not reach cbLanguagePropertiesChange; the blocker lasts
    // until the constructor ends.
    const QSignalBlocker blocker(cbLanguage);
    for (int i = 0; i < translation->GetLanguageCount(); ++i) {
        const TIvLanguage language = translation->GetLanguage(i);
        // The item data packs the primary ID into the low 10 bits and the sub ID above them:
        // primary 19 with sub 1 gives 19 | 1024 = 1043. actnOKExecute sends this number whole as
        // the language ID.
        cbLanguage->addItem(language.NativeName, language.Primary | (language.Sub << 10));
    }
    cbLanguage->setCurrentIndex(cbLanguage->count() > 0 ? 0 : -1);

    LoadServerAddress();
    FHasFilledFile = false;
    LoadRememberedLogin(TProgramSettings::RememberedLoginFileName());
    ApplyParams(AParams);
    // A long address shows its beginning.
    cbServer->lineEdit()->setCursorPosition(0);
    // Run explicitly because the fields may not have changed at all, which leaves OK's enabled
    // state unset by the change handlers.
    alBaseUpdate();

    if (FindCmdLineSwitch(AParams, QStringLiteral("autologin")))
        QMetaObject::invokeMethod(this, &TfrmLogin::WMAutoLogin, Qt::QueuedConnection);
}

TfrmLogin::~TfrmLogin()
{
    // The connection-error callback would outlive the dialog; the manager may be gone already.
    if (!FConnectionErrorSet)
        return;
    // A destructor must not throw, so any failure reaching the manager is swallowed.
    try {
        RestActionManager()->SetConnectionError(nullptr);
    } catch (...) {
    }
}

void TfrmLogin::CreateControls()
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // 60 pixels of banner plus the 211-pixel page; every geometry below is in absolute pixels
    // within this size.
    setFixedSize(320, 271);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 320, 60);
    Image1->setPixmap(Banner(320, 60));

    // A single page; alBaseUpdate and actnOKExecute do nothing while another widget is current.
    pcLogin = new QStackedWidget(this);
    pcLogin->setObjectName(QStringLiteral("pcLogin"));
    pcLogin->setGeometry(0, 60, 320, 211);
    tsLogin = new QWidget(pcLogin);
    tsLogin->setObjectName(QStringLiteral("tsLogin"));
    tsLogin->setAutoFillBackground(true);
    QPalette page = tsLogin->palette();
    page.setColor(QPalette::Window, ColorToQColor(0x808080));
    page.setColor(QPalette::WindowText, ColorToQColor(clWhite));
    tsLogin->setPalette(page);
    pcLogin->addWidget(tsLogin);

    const auto addLabel = [this](const char *AName, int ATop) {
        auto *label = new QLabel(tsLogin);
        label->setObjectName(QLatin1String(AName));
        label->setGeometry(16, ATop, 80, 21);
        return label;
    };
    lblServer = addLabel("lblServer", 17);
    cbServer = new QComboBox(tsLogin);
    cbServer->setObjectName(QStringLiteral("cbServer"));
    cbServer->setEditable(true);
    // Typed addresses are not added as items, so currentData stays invalid for typed text;
    // IsServerAddressValid then falls back to parsing the text.
    cbServer->setInsertPolicy(QComboBox::NoInsert);
    cbServer->setGeometry(100, 17, 156, 21);
    lblServer->setBuddy(cbServer);

    lblUserName = addLabel("lblUserName", 44);
    edUsername = new QLineEdit(tsLogin);
    edUsername->setObjectName(QStringLiteral("edUsername"));
    edUsername->setGeometry(100, 44, 156, 21);
    lblUserName->setBuddy(edUsername);

    lblPassword = addLabel("lblPassword", 71);
    edPassword = new QLineEdit(tsLogin);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setGeometry(100, 71, 156, 21);
    lblPassword->setBuddy(edPassword);

    lblLanguage = addLabel("lblLanguage", 98);
    cbLanguage = new QComboBox(tsLogin);
    cbLanguage->setObjectName(QStringLiteral("cbLanguage"));
    cbLanguage->setGeometry(100, 98, 156, 21);
    // Hidden, yet the combo still supplies the language ID sent in actnOKExecute.
    lblLanguage->setVisible(false);
    cbLanguage->setVisible(false);

    chRememberLogin = new QCheckBox(tsLogin);
    chRememberLogin->setObjectName(QStringLiteral("chRememberLogin"));
    chRememberLogin->setGeometry(100, 122, 156, 21);
    chRememberLogin->setChecked(false);

    actnOK = new QAction(this);
    actnOK->setObjectName(QStringLiteral("actnOK"));
    actnCancel = new QAction(this);
    actnCancel->setObjectName(QStringLiteral("actnCancel"));

    btnOK = new QPushButton(tsLogin);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(100, 149, 75, 25);
    // The default button, so Enter in any field triggers OK.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(tsLogin);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(181, 149, 75, 25);
    ApplyDarkRedButtonStyle(btnOK);
    ApplyDarkRedButtonStyle(btnCancel);

    setTabOrder(cbServer, edUsername);
    setTabOrder(edUsername, edPassword);
    setTabOrder(edPassword, chRememberLogin);
    setTabOrder(chRememberLogin, btnOK);
    setTabOrder(btnOK, btnCancel);

    // The buttons fire the actions rather than the handlers, so WMAutoLogin's trigger takes the
    // same path. The changed connection copies OK's enabled state onto its button.
    connect(btnOK, &QPushButton::clicked, actnOK, &QAction::trigger);
    connect(btnCancel, &QPushButton::clicked, actnCancel, &QAction::trigger);
    connect(actnOK, &QAction::changed, btnOK, [this] { btnOK->setEnabled(actnOK->isEnabled()); });
    connect(actnOK, &QAction::triggered, this, &TfrmLogin::actnOKExecute);
    connect(actnCancel, &QAction::triggered, this, &TfrmLogin::actnCancelExecute);
    connect(edUsername, &QLineEdit::textChanged, this, &TfrmLogin::edUsernamePropertiesEditValueChanged);
    connect(edPassword, &QLineEdit::textChanged, this, &TfrmLogin::edPasswordPropertiesEditValueChanged);
    connect(pcLogin, &QStackedWidget::currentChanged, this, &TfrmLogin::alBaseUpdate);
    connect(cbLanguage, &QComboBox::currentIndexChanged, this, &TfrmLogin::cbLanguagePropertiesChange);

    // Runs last because RetranslateUi fits fonts to the widths set above.
    RetranslateUi();
}

void TfrmLogin::RetranslateUi()
{
    setWindowTitle(Translate(QStringLiteral("Login")));
    lblServer->setText(Translate(QStringLiteral("Server")));
    lblUserName->setText(Translate(QStringLiteral("User name")));
    lblPassword->setText(Translate(QStringLiteral("Password")));
    lblLanguage->setText(Translate(QStringLiteral("Language")));
    chRememberLogin->setText(Translate(QStringLiteral("Remember login")));
    actnOK->setText(Translate(QStringLiteral("OK")));
    actnCancel->setText(Translate(QStringLiteral("Cancel")));
    btnOK->setText(actnOK->text());
    btnCancel->setText(actnCancel->text());

    // The check box chrome is the indicator width plus the label spacing plus 2 pixels.
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, chRememberLogin) +
                          style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, chRememberLogin) + 2;
    // Each pass starts from the page font, so a language with shorter captions gets the full size
    // back.
    FitCaptions({{lblServer, 0}, {lblUserName, 0}, {lblPassword, 0}, {lblLanguage, 0}}, tsLogin->font());
    FitCaptions({{chRememberLogin, indicator}}, tsLogin->font());
    // The buttons keep the dark-red style's font height unless a caption needs less; their frame
    // takes a few pixels a side.
    QFont buttonFont = btnOK->font();
    buttonFont.setPixelSize(ButtonFontPixels);
    FitCaptions({{btnOK, 8}, {btnCancel, 8}}, buttonFont);
}

void TfrmLogin::changeEvent(QEvent *AEvent)
{
    QDialog::changeEvent(AEvent);
    if (AEvent->type() == QEvent::LanguageChange)
        RetranslateUi();
}

QString TfrmLogin::Translate(const QString &AStr) const
{
    // The dictionary is looked up on every call; without one the text is returned unchanged.
    const TIvCustomDictionary *dictionary = TIvCustomDictionary::Find(QStringLiteral("Dictionary"));
    return dictionary ? dictionary->Translate(AStr) : AStr;
}

bool TfrmLogin::Execute()
{
    TfrmLogin dialog;
    // True only for the mrOk that LoginReplyReceived passes to done on status 200.
    return dialog.exec() == mrOk;
}

void TfrmLogin::reject()
{
    // Escape and the close button end with mrCancel, exactly as the Cancel button does.
    actnCancelExecute();
}

void TfrmLogin::ApplyParams(const QStringList &AParams)
{
    for (const QString &param : AParams) {
        // Prefixes match without case ("/server:" is 8 characters, the other two 10) and the rest
        // is taken as is, so "/SERVER:host1" gives "host1". A later parameter overrides an earlier
        // one.
        if (param.startsWith(QStringLiteral("/server:"), Qt::CaseInsensitive))
            cbServer->setEditText(param.mid(8));
        else if (param.startsWith(QStringLiteral("/username:"), Qt::CaseInsensitive))
            edUsername->setText(param.mid(10));
        else if (param.startsWith(QStringLiteral("/password:"), Qt::CaseInsensitive))
            edPassword->setText(param.mid(10));
    }
}

void TfrmLogin::WMAutoLogin()
{
    // trigger on a disabled QAction does nothing, so autologin without both a user name and a
    // password posts nothing.
    alBaseUpdate();
    actnOK->trigger();
}

void TfrmLogin::alBaseUpdate()
{
    if (pcLogin->currentWidget() != tsLogin)
        return;
    actnOK->setEnabled(!edUsername->text().trimmed().isEmpty() && !edPassword->text().trimmed().isEmpty());
}

void TfrmLogin::edPasswordPropertiesEditValueChanged()
{
    FHasFilledFile = false;
    alBaseUpdate();
}

void TfrmLogin::edUsernamePropertiesEditValueChanged()
{
    // The remembered password belongs to the remembered user alone.
    if (FHasFilledFile && edUsername->text() != FRememberedUsername) {
        edPassword->clear();
        FHasFilledFile = false;
    }
    alBaseUpdate();
}

void TfrmLogin::actnCancelExecute()
{
    done(mrCancel);
}

void TfrmLogin::LoadServerAddress()
{
    // With no saved address the edit keeps its text.
    if (const std::optional<QString> address = TProgramSettings::ServerAddress())
        cbServer->setEditText(*address);
}

void TfrmLogin::SaveServerAddress()
{
    TProgramSettings::SetServerAddress(cbServer->currentText());
}

void TfrmLogin::LoadRememberedLogin(const QString &AFileName)
{
    // A file that cannot be read or deciphered leaves what was filled before; nothing is shown.
    try {
        QFile file(AFileName);
        if (!file.exists() || !file.open(QIODevice::ReadOnly))
            return;
        const TIniText ini(file.readAll());
        const QString user = ini.ReadString(RememberedLoginSection, RememberedUserKey);
        const QString password = ini.ReadString(RememberedLoginSection, RememberedPasswordKey);
        // Without both values nothing is remembered.
        if (user.isEmpty() || password.isEmpty())
            return;
        // Any exception from deciphering ends up in the catch below, leaving the fields as they
        // were.
        const QString username = DecryptText(user, UserNameKey());
        // Nothing is filled when the user edit already shows the translated word "Username".
        if (edUsername->text() == Translate(QStringLiteral("Username")) && !edUsername->text().isEmpty())
            return;
        edPassword->setText(DummyPassword);
        const QString remembered = DecryptText(password, PasswordKey(username));
        FRememberedUsername = username;
        FHasFilledFile = true;
        edUsername->setText(username);
        // The real password goes only to the REST manager; actnOKExecute leaves it there while the
        // flag is up.
        RestActionManager()->SetPassword(remembered);
    } catch (...) {
    }
}

void TfrmLogin::SaveRememberedLogin(const QString &AFileName)
{
    QByteArray existing;
    QFile current(AFileName);
    if (current.exists()) {
        // An existing file that cannot be read throws instead of being overwritten; TIniText keeps
        // its other sections and keys.
        if (!current.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Cannot read %1").arg(AFileName));
        existing = current.readAll();
        current.close();
    }
    TIniText ini(existing);
    const auto rest = RestActionManager();
    // The user name comes from the REST manager, set when OK was pressed, while the password key
    // is built from the edit's text.
    ini.WriteString(RememberedLoginSection, RememberedUserKey, EncryptText(rest->GetUsername(), UserNameKey()));
    const QString username = edUsername->text();
    // The password is skipped only when the edit holds a non-empty text equal to the translated
    // "Username".
    if (username != Translate(QStringLiteral("Username")) || username.isEmpty())
        ini.WriteString(RememberedLoginSection, RememberedPasswordKey,
                        EncryptText(rest->GetPassword(), PasswordKey(username)));

    // Written whole or not at all, and readable by the user alone.
    QDir().mkpath(QFileInfo(AFileName).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit; any failing
    // step throws with the file's error text.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(ini.Text()) < 0 || !file.commit())
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(AFileName, file.errorString()));
}

bool TfrmLogin::IsServerAddressValid() const
{
    // A chosen list item with data counts whatever its text; otherwise the parsed host must not be
    // empty.
    if (cbServer->currentIndex() >= 0 && cbServer->currentData().isValid())
        return true;
    return !ParseServerAddress(cbServer->currentText()).Host.isEmpty();
}

void TfrmLogin::actnOKExecute()
{
    // An invalid address returns without any message.
    if (pcLogin->currentWidget() != tsLogin || !IsServerAddressValid())
        return;
    try {
        const TServerAddress address = ParseServerAddress(cbServer->currentText());
        const auto rest = RestActionManager();
        // The guard makes the error callback do nothing once the dialog is destroyed; the
        // destructor also clears it, prompted by the flag below.
        const QPointer<TfrmLogin> self(this);
        rest->SetConnectionError([self] {
            if (self)
                self->ShowConnectionFailed();
        });
        FConnectionErrorSet = true;
        rest->SetServer(address.Host);
        rest->SetPort(address.Port);
        rest->SetProto(address.Scheme + QStringLiteral("://"));
        rest->SetUsername(edUsername->text());
        if (!FHasFilledFile)
            rest->SetPassword(edPassword->text().remove(QStringLiteral("\r\n")));
        rest->SetRestRootURI(QStringLiteral("/restapi"));
        // The packed language number from the constructor, or 0 with no language.
        rest->SetLanguageID(cbLanguage->currentIndex() >= 0 ? cbLanguage->currentData().toInt() : 0);
        rest->SetRestVersion(QStringLiteral("V1/"));

        TQORLoginRequest request;
        // 1 when MatchesAppKindName accepts the application name, else 0.
        request.SetClientType(MatchesAppKindName(QCoreApplication::applicationName()) ? 1 : 0);
        // A reply that arrives after the dialog is gone has no one to tell: nothing of it runs.
        rest->CreateRestAction()
            ->SetCaller(this)
            ->SetRestURI(QStringLiteral("/login"))
            ->SetContentJson(&request)
            ->PostASync([this](const IRestResultPtr &ARestResult) { LoginReplyReceived(ARestResult); });
    } catch (...) {
        // The error is shown in a message dialog and also passed to ShowExceptionMessage.
        const QString message = ExceptionMessage(std::current_exception());
        ShowMessageDialog(Translate(QStringLiteral("Login")), Translate(QStringLiteral("Error: ")) + message, mtError,
                          {mbOK}, mbOK);
        ShowExceptionMessage(message);
    }
}

void TfrmLogin::LoginReplyReceived(const IRestResultPtr &ARestResult)
{
    try {
        // Menus and language load on any successful result whose body parses, before the status is
        // looked at; an unparsable body is passed over quietly.
        if (ARestResult->GetSuccessful()) {
            std::unique_ptr<TQORLoginResponse> response;
            try {
                response = Deserialize::FromJSon<TQORLoginResponse>(ARestResult->GetContent());
            } catch (...) {
            }
            if (response) {
                const TSOBaseActionMenuItems side(response->MainMenu().begin(), response->MainMenu().end());
                // Only the side-menu argument is filled; the others stay empty.
                MenuManager()->LoadMenus({}, {}, side, {}, {});
                TTranslationManager::Instance()->SetLanguageByISO(response->Language().GetValueOrDefault());
            }
        }

        switch (ARestResult->GetHTTPStatus()) {
        case 200:
            // The result is set first, then rights are loaded and the login saved. An exception
            // from these is shown by the catch below, and the result stays mrOk.
            done(mrOk);
            RightsManager()->LoadGroup();
            // Unchecked, nothing is saved and an existing file stays as it is.
            if (chRememberLogin->isChecked()) {
                SaveRememberedLogin(TProgramSettings::RememberedLoginFileName());
                SaveServerAddress();
            }
            break;
        case 401:
            ShowMessageDialog(Translate(QStringLiteral("Login")),
                              Translate(QStringLiteral("Invalid username or password!")), mtInformation, {mbOK}, mbOK);
            // The refused password is selected, so what the user types next replaces it.
            edPassword->setFocus(Qt::OtherFocusReason);
            edPassword->selectAll();
            break;
        case 404:
            ShowMessageDialog(Translate(QStringLiteral("Login")), Translate(QStringLiteral("Server not found!")),
                              mtInformation, {mbOK}, mbOK);
            break;
        default:
            // For other statuses the server's content is shown and the dialog closes with mrCancel
            // when the message returns mrOk. After 401 or 404 it stays open for another try.
            if (ShowMessageDialog(Translate(QStringLiteral("Login")),
                                  Translate(QStringLiteral("Error: ")) + ARestResult->GetContent(), mtError, {mbOK},
                                  mbOK) == mrOk)
                done(mrCancel);
            break;
        }
    } catch (...) {
        ShowExceptionMessage(ExceptionMessage(std::current_exception()));
    }
}

void TfrmLogin::ShowConnectionFailed()
{
    // Only "Error: " is translated; " Connection failed!" is appended as it stands.
    ShowMessageDialog(Translate(QStringLiteral("Login")),
                      Translate(QStringLiteral("Error: ")) + QStringLiteral(" Connection failed!"), mtError, {mbOK},
                      mbOK);
}
