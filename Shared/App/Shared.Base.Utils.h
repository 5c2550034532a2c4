#pragma once

#include "velColors.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The command line as the program reads its switches: the process's arguments, or those a test
// set. The first entry is the program.
QStringList CmdLineArguments();
// Replaces the arguments (a test's seam); nullopt brings the process's back.
void SetCmdLineArguments(const std::optional<QStringList> &AArguments);
// Whether an argument is the switch: a leading "-" or "/", then the name in any case.
bool FindCmdLineSwitch(const QString &ASwitch);
// The same among the given parameters (without the program's name).
bool FindCmdLineSwitch(const QStringList &AParams, const QString &ASwitch);

// Sets the default locale to the user's and reloads the format settings from it; start-up
// calls it once.
void InitializeUserLocale();

// The file's version: the program's own file carries the version of the build, a module the
// version in its plugin meta data ("FileVersion": "1.2.3.4"). False and four zeros for any
// other file.
bool GetFileVersion(const QString &FileName, int &Major, int &Minor, int &Release, int &Build);
// "Major.Minor" when Short, else "Major.Minor.Release.Build"; empty without a version.
QString GetFileVersionString(const QString &FileName, bool Short);
QString GetLocalComputerName();

// Marks the control and all its child widgets as showing drag images.
void SetDisplayDragImage(QWidget *Control);

// Fills the widget's background with the colour (red in the lowest byte, system colours
// resolved), as a panel of that colour.
void SetBackgroundColor(QWidget *AWidget, TColor AColor);

// A font as the forms describe it: face, height in the platform's sign convention (negative:
// character height in pixels; positive: cell height), character set, style, pitch, orientation.
enum TFontPitch { fpDefault, fpVariable, fpFixed };

struct TFontRecord
{
    QString Name;
    int Height = 0;
    int Charset = 1;
    int Orientation = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    TFontPitch Pitch = fpDefault;

    QFont ToQFont() const;
    friend bool operator==(const TFontRecord &, const TFontRecord &) = default;
};

// The logical-font record of the system's icon-title font.
struct TLogFont
{
    int Height = 0;
    int Orientation = 0;
    int Weight = 400;
    quint8 Italic = 0;
    quint8 Underline = 0;
    quint8 StrikeOut = 0;
    quint8 CharSet = 1;
    quint8 PitchAndFamily = 0;
    QString FaceName;
};

// The font properties that ApplySystemFont may leave alone.
enum TFontPart : unsigned {
    fxName = 1,
    fxHeight = 2,
    fxCharset = 4,
    fxStyle = 8,
    fxPitch = 16,
    fxOrientation = 32,
};
using TFontExclude = unsigned;

// Copies the logical font's properties (null: the system query failed) into the font, except the
// excluded ones; with AFontTest the face becomes "Impact" whatever the query gave.
void ApplyLogFont(TFontRecord &AFont, const TLogFont *ALogFont, TFontExclude AExclude, bool AFontTest);
// The icon-title font of this desktop: the general font of the platform theme.
TLogFont IconTitleLogFont();
// ApplyLogFont with the icon-title font and the switch "fonttest".
void ApplySystemFont(TFontRecord &AFont, TFontExclude AExclude);

// The text in the current default dictionary; the text itself without dictionary or translation.
QString TranslateDefault(const QString &AText);
