/*
 * Builds the splash picture and hands it to the form. LoadSplashImage checks the file, fills three
 * labels from the build's version strings through InitLabelData, GetSplashTexts and
 * PlaceSplashTexts, reads the image, draws the labels into it as ARGB32, premultiplies it and
 * passes it to the form. Premultiplying runs after drawing so that the text pixels are multiplied
 * too. The lookup table used for premultiplying is shared and built on first use.
 */
#include "uSplashHelper.h"

#include "Splash.Form.h"
#include "SysUtils.h"
#include "uQOR.Global.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QtDebug>

#include <array>

namespace {

constexpr int SplashTextTop = 276;

// T[a][c] = a * c div 255, built once.
const std::array<std::array<quint8, 256>, 256> &PremultiplyTable()
{
    // The table is built on the first call; C++ makes this static initialisation thread-safe, and
    // the same 64 KiB table then serves every pixel of every picture.
    static const auto Table = [] {
        std::array<std::array<quint8, 256>, 256> T{};
        for (int A = 0; A < 256; ++A)
            for (int C = 0; C < 256; ++C)
                T[A][C] = static_cast<quint8>(A * C / 255);
        return T;
    }();
    return Table;
}

} // namespace

TLabelData InitLabelData(TColor AColor)
{
    TLabelData Label;
    // Zero and negative colours are both drawn as 0.
    Label.FontColor = AColor > 0 ? AColor : 0;
    Label.FontName = QStringLiteral("Tahoma");
    Label.FontStyle = fsBold;
    return Label;
}

TVersionData ReadVersionData()
{
    TVersionData Version;
    Version.FileDescription = QStringLiteral("%1 client").arg(GetAppKindName(1));
    Version.FileVersion =
        QStringLiteral("%1.%2.%3.0").arg(APP_VERSION_MAJOR).arg(APP_VERSION_MINOR).arg(APP_VERSION_PATCH);
    Version.InternalName = QStringLiteral("TallyhaulClient");
    Version.OriginalFileName = Version.InternalName;
    Version.ProductName = GetAppKindName(1);
    Version.ProductVersion = QStringLiteral(APP_VERSION_STRING);
    return Version;
}

void GetSplashTexts(const TVersionData &AVersion, TLabelData &AProduct, TLabelData &AVersionLabel, TLabelData &ALegal)
{
    AProduct.Caption = AVersion.ProductName.isEmpty() ? QStringLiteral("Client App") : AVersion.ProductName;
    AVersionLabel.Caption =
        QStringLiteral("Version: ") + (AVersion.FileVersion.isEmpty() ? QStringLiteral("1.0") : AVersion.FileVersion);
    ALegal.Caption =
        AVersion.LegalCopyright.isEmpty() ? QStringLiteral("All rights reserved.") : AVersion.LegalCopyright;
}

void PlaceSplashTexts(TLabelData &AProduct, TLabelData &AVersionLabel, TLabelData &ALegal)
{
    AProduct.Top = AVersionLabel.Top = ALegal.Top = SplashTextTop;
    ALegal.Left = 20;
    AProduct.Left = 310;
    AVersionLabel.Left = 380;
}

void DrawSplashText(QImage &AImage, const TLabelData &ALabel)
{
    if (!ALabel.Visible)
        return;
    // The painter ends when it goes out of scope, so each label is finished before the next one
    // opens a painter on the same image.
    QPainter Painter(&AImage);
    TvelCanvas Canvas(Painter);
    Canvas.Brush.Style = bsClear;
    Canvas.Font = TvelFont{ALabel.FontName, ALabel.FontSize, ALabel.FontStyle, ALabel.FontColor};
    Canvas.TextOut(ALabel.Left, ALabel.Top, ALabel.Caption);
}

void PremultiplyAlpha(QImage &ABitmap)
{
    // Only the depth is checked, so any 32-bit format such as RGB32 is accepted and converted; 8-
    // or 24-bit images raise.
    if (ABitmap.depth() != 32)
        throw Exception(QStringLiteral("Wrong bitmap format - must be 32 bits/pixel"));
    if (ABitmap.format() != QImage::Format_ARGB32)
        ABitmap.convertTo(QImage::Format_ARGB32);
    const auto &T = PremultiplyTable();
    for (int Y = 0; Y < ABitmap.height(); ++Y) {
        // The pixels are read as QRgb words, so qAlpha, qRed, qGreen and qBlue find their channels
        // whatever the byte order.
        auto *Row = reinterpret_cast<QRgb *>(ABitmap.scanLine(Y));
        for (int X = 0; X < ABitmap.width(); ++X) {
            const QRgb P = Row[X];
            // The table row for this pixel's alpha is picked once; the alpha value itself is
            // written back unchanged.
            const auto &TA = T[qAlpha(P)];
            Row[X] = qRgba(TA[qRed(P)], TA[qGreen(P)], TA[qBlue(P)], qAlpha(P));
        }
    }
    // Same bytes, now read as premultiplied: Qt's own conversion would round instead.
    ABitmap.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
}

QString SplashImageFileName()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("images/Splash-QOR3.png"));
}

bool LoadSplashImage(TfrmSplash *AForm, const QString &AFileName)
{
    // A missing path or a directory returns false before any work is done.
    if (!QFileInfo(AFileName).isFile())
        return false;
    TLabelData Product = InitLabelData(clWhite);
    TLabelData Version = InitLabelData(clWhite);
    TLabelData Legal = InitLabelData(clWhite);
    GetSplashTexts(ReadVersionData(), Product, Version, Legal);
    PlaceSplashTexts(Product, Version, Legal);

    QImageReader Reader(AFileName);
    QImage Picture = Reader.read();
    // A damaged picture is treated like a missing one: no splash, and start-up goes on.
    if (Picture.isNull()) {
        qWarning().noquote()
            << QStringLiteral("Splash picture \"%1\" cannot be read: %2").arg(AFileName, Reader.errorString());
        return false;
    }
    // The conversion gives the texts an alpha image to draw on and lets PremultiplyAlpha's depth
    // check pass for any source, e.g. an 8-bit paletted PNG.
    Picture.convertTo(QImage::Format_ARGB32);
    for (const TLabelData *Label : {&Product, &Version, &Legal})
        DrawSplashText(Picture, *Label);
    PremultiplyAlpha(Picture);
    AForm->SetPicture(Picture);
    return true;
}
