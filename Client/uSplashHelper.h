#pragma once

#include "velCanvas.h"
#include "velColors.h"

#include <QImage>
#include <QString>

class TfrmSplash;

// One text drawn into the splash picture.
struct TLabelData
{
    QString Caption;
    // Top-left corner of the text in the picture, pixels.
    int Left = 0;
    int Top = 0;
    // Points.
    int FontSize = 8;
    TColor FontColor = 0;
    QString FontName;
    TFontStyles FontStyle = 0;
    bool Visible = true;
};

// The version strings of the program, in the order of a version block.
struct TVersionData
{
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString LegalTrademarks;
    QString OriginalFileName;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
    QString PrivateBuild;
    QString SpecialBuild;
};

// Empty caption at (0, 0), Tahoma 8 points bold, visible, in AColor (black when not positive).
TLabelData InitLabelData(TColor AColor);

// The program's version strings; the numbers are the project's version from the build.
TVersionData ReadVersionData();

// The captions of the three splash texts: the product name ("Client App" when empty),
// "Version: " with the file version ("1.0" when empty), and the copyright or a fixed notice.
void GetSplashTexts(const TVersionData &AVersion, TLabelData &AProduct, TLabelData &AVersionLabel, TLabelData &ALegal);
// All three at y 276: the notice at x 20, the product at x 310, the version at x 380.
void PlaceSplashTexts(TLabelData &AProduct, TLabelData &AVersionLabel, TLabelData &ALegal);

// Draws a visible label into the picture in its font and colour, fully opaque, with the text's
// top-left corner at (Left, Top).
void DrawSplashText(QImage &AImage, const TLabelData &ALabel);

// Multiplies the colour channels of every pixel by its alpha with a truncating table,
// T[a][c] = a * c / 255, and leaves the image premultiplied (Format_ARGB32_Premultiplied).
// Raises Exception "Wrong bitmap format - must be 32 bits/pixel" for any other depth.
void PremultiplyAlpha(QImage &ABitmap);

// "images/Splash-QOR3.png" in the executable's folder.
QString SplashImageFileName();

// Loads the picture, draws the three texts into it, premultiplies it and gives it to the form,
// which takes its size. False when there is no picture to show: the file is missing, or it
// cannot be read as an image.
bool LoadSplashImage(TfrmSplash *AForm, const QString &AFileName = SplashImageFileName());
