/*
 * Helpers shared by the forms: command-line switch lookup over an argument list that can be
 * overridden, locale start-up, file versions, widget marking and colouring, and font conversion.
 * Font data flows from IconTitleLogFont through ApplyLogFont into a TFontRecord, and ToQFont turns
 * a record into a QFont. The argument override is process-wide state that CmdLineArguments reads
 * on every call, and ApplySystemFont's font test reads it through CmdLineArguments.
 */
#include "Shared.Base.Utils.h"

#include "FileVersion.h"
#include "FormatSettings.h"
#include "IvDictionary.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QJsonObject>
#include <QLocale>
#include <QPluginLoader>
#include <QSysInfo>
#include <QWidget>

namespace {

std::optional<QStringList> &ArgumentsOverride()
{
    // Empty until a test sets it; while it is empty the process's arguments are used.
    static std::optional<QStringList> arguments;
    return arguments;
}

// "1.2.3.4": four numbers of 0 to 65535, as a version block holds them.
bool ParseVersion(const QString &AText, int (&AParts)[4])
{
    const QStringList parts = AText.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const uint value = parts[i].toUInt(&ok);
        if (!ok || value > 0xFFFF)
            return false;
        AParts[i] = static_cast<int>(value);
    }
    return true;
}

bool SameFile(const QString &A, const QString &B)
{
    // A path that does not exist has an empty canonical path, so two missing files never count as
    // the same.
    const QString canonical = QFileInfo(A).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(B).canonicalFilePath();
}

} // namespace

QStringList CmdLineArguments()
{
    if (ArgumentsOverride())
        return *ArgumentsOverride();
    return QCoreApplication::arguments();
}

void SetCmdLineArguments(const std::optional<QStringList> &AArguments)
{
    ArgumentsOverride() = AArguments;
}

bool FindCmdLineSwitch(const QString &ASwitch)
{
    // Drops the first argument, which is the program.
    return FindCmdLineSwitch(CmdLineArguments().mid(1), ASwitch);
}

bool FindCmdLineSwitch(const QStringList &AParams, const QString &ASwitch)
{
    for (const QString &param : AParams) {
        // "/FontTest" and "-fonttest" match "fonttest"; "--fonttest" does not, and a lone "-" is
        // passed over.
        if (param.size() > 1 && (param[0] == QLatin1Char('-') || param[0] == QLatin1Char('/')) &&
            QStringView(param).mid(1).compare(ASwitch, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void InitializeUserLocale()
{
    QLocale::setDefault(QLocale::system());
    FormatSettings() = TFormatSettings::FromLocale(QLocale::system());
}

bool GetFileVersion(const QString &FileName, int &Major, int &Minor, int &Release, int &Build)
{
    // Zeroed first, so every false return leaves four zeros.
    Major = Minor = Release = Build = 0;
    int parts[4] = {};
    // The running program's own file is answered from the build's version constants.
    if (SameFile(FileName, QCoreApplication::applicationFilePath())) {
        parts[0] = FILE_VERSION_MAJOR;
        parts[1] = FILE_VERSION_MINOR;
        parts[2] = FILE_VERSION_RELEASE;
        parts[3] = FILE_VERSION_BUILD;
    } else {
        const QFileInfo file(FileName);
        if (!file.isFile())
            return false;
        // Reads the meta data without loading the library.
        const QJsonObject metaData =
            QPluginLoader(file.absoluteFilePath()).metaData().value(QLatin1String("MetaData")).toObject();
        if (!ParseVersion(metaData.value(QLatin1String("FileVersion")).toString(), parts))
            return false;
    }
    Major = parts[0];
    Minor = parts[1];
    Release = parts[2];
    Build = parts[3];
    return true;
}

QString GetFileVersionString(const QString &FileName, bool Short)
{
    int major = 0, minor = 0, release = 0, build = 0;
    if (!GetFileVersion(FileName, major, minor, release, build))
        return {};
    if (Short)
        return QStringLiteral("%1.%2").arg(major).arg(minor);
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
}

QString GetLocalComputerName()
{
    return QSysInfo::machineHostName();
}

void SetDisplayDragImage(QWidget *Control)
{
    if (!Control)
        return;
    // Only widgets that exist now are marked; children added later are not.
    Control->setProperty("DisplayDragImage", true);
    const QList<QWidget *> children = Control->findChildren<QWidget *>();
    for (QWidget *child : children)
        child->setProperty("DisplayDragImage", true);
}

void SetBackgroundColor(QWidget *AWidget, TColor AColor)
{
    QPalette palette = AWidget->palette();
    palette.setColor(QPalette::Window, ColorToQColor(AColor));
    AWidget->setPalette(palette);
    // Without auto-fill, a child widget does not paint its palette's window colour.
    AWidget->setAutoFillBackground(true);
}

QFont TFontRecord::ToQFont() const
{
    QFont font;
    if (!Name.isEmpty())
        font.setFamily(Name);
    // Zero keeps the default size. The sign is dropped, so -13 and 13 both become 13 pixels.
    if (Height != 0)
        font.setPixelSize(qAbs(Height));
    font.setBold(Bold);
    font.setItalic(Italic);
    font.setUnderline(Underline);
    font.setStrikeOut(StrikeOut);
    // Variable and default pitch leave the font's own pitch; charset and orientation are not
    // carried over.
    if (Pitch == fpFixed)
        font.setFixedPitch(true);
    return font;
}

void ApplyLogFont(TFontRecord &AFont, const TLogFont *ALogFont, TFontExclude AExclude, bool AFontTest)
{
    QString faceName;
    // Without a logical font, only the font test below can change the face.
    if (ALogFont) {
        const TLogFont &logFont = *ALogFont;
        if (!(AExclude & fxHeight))
            AFont.Height = logFont.Height;
        if (!(AExclude & fxOrientation))
            AFont.Orientation = logFont.Orientation;
        if (!(AExclude & fxCharset))
            AFont.Charset = logFont.CharSet;
        if (!(AExclude & fxName))
            faceName = logFont.FaceName;
        if (!(AExclude & fxStyle)) {
            // Weight 700 and above is bold, so 600 stays regular; the other styles count only when
            // exactly 1.
            AFont.Bold = logFont.Weight >= 700;
            AFont.Italic = logFont.Italic == 1;
            AFont.Underline = logFont.Underline == 1;
            AFont.StrikeOut = logFont.StrikeOut == 1;
        }
        if (!(AExclude & fxPitch)) {
            // The low four bits pick the pitch: 0x31 gives 1, fixed; 2 is variable and anything
            // else is default.
            switch (logFont.PitchAndFamily & 0x0F) {
            case 1:
                AFont.Pitch = fpFixed;
                break;
            case 2:
                AFont.Pitch = fpVariable;
                break;
            default:
                AFont.Pitch = fpDefault;
                break;
            }
        }
    }
    // The font test overrides even an excluded name.
    if (AFontTest)
        faceName = QStringLiteral("Impact");
    // An empty face keeps the font's current name.
    if (!faceName.isEmpty())
        AFont.Name = faceName;
}

TLogFont IconTitleLogFont()
{
    const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const QFontInfo info(font);
    TLogFont logFont;
    // Negative, the character-height convention, which ToQFont reads back as pixels.
    logFont.Height = -info.pixelSize();
    logFont.Weight = info.weight();
    logFont.Italic = info.italic() ? 1 : 0;
    logFont.Underline = font.underline() ? 1 : 0;
    logFont.StrikeOut = font.strikeOut() ? 1 : 0;
    // 1 and 2 are the pitch codes that ApplyLogFont maps to fixed and variable.
    logFont.PitchAndFamily = info.fixedPitch() ? 1 : 2;
    logFont.FaceName = info.family();
    return logFont;
}

void ApplySystemFont(TFontRecord &AFont, TFontExclude AExclude)
{
    const TLogFont logFont = IconTitleLogFont();
    // The switch is read on each call, so a test's argument override takes effect at once.
    ApplyLogFont(AFont, &logFont, AExclude, FindCmdLineSwitch(QStringLiteral("fonttest")));
}

QString TranslateDefault(const QString &AText)
{
    const TIvCustomDictionary *dictionary = TIvCustomDictionary::Default();
    return dictionary ? dictionary->Translate(AText) : AText;
}
