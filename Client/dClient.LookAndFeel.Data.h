#pragma once

#include "Shared.LookAndFeelPainters.h"
#include "velColors.h"

#include <QList>
#include <QString>

enum class TcxContainerBorderStyle { cbsNone, cbsSingle, cbsThick, cbsFlat, cbs3D, cbsUltraFlat };

// How the controls and groups of a layout look: caption and group colours and the controls'
// borders, drawn by the painter of SkinName when one is registered under it.
struct TdxLayoutLookAndFeel
{
    QString Name;
    TColor GroupCaptionTextColor = clDefault;
    TColor GroupColor = clDefault;
    TColor ItemCaptionTextColor = clDefault;
    TColor ItemCaptionHotTextColor = clDefault;
    TColor ControlBorderColor = clDefault;
    TcxContainerBorderStyle ControlBorderStyle = TcxContainerBorderStyle::cbsSingle;
    TcxLookAndFeelKind Kind = TcxLookAndFeelKind::lfStandard;
    bool NativeStyle = false;
    QString SkinName;
};

// The layout looks of the product: the skinned one in "QORStyle", and the one for tab pages,
// which names the skin "QORStyleTab" (no painter has that name, so the flat kind draws it).
class TdmlookAndFeelDataZUQ
{
public:
    TdmlookAndFeelDataZUQ() = default;
    // The list points into the object itself.
    TdmlookAndFeelDataZUQ(const TdmlookAndFeelDataZUQ &) = delete;
    TdmlookAndFeelDataZUQ &operator=(const TdmlookAndFeelDataZUQ &) = delete;

    TdxLayoutLookAndFeel LayoutSkinLookAndFeel{.Name = QStringLiteral("LayoutSkinLookAndFeel"),
                                               .GroupCaptionTextColor = clWhite,
                                               .GroupColor = 0x808080,
                                               .ItemCaptionTextColor = clWhite,
                                               .ItemCaptionHotTextColor = clWhite,
                                               .ControlBorderColor = clBlack,
                                               .ControlBorderStyle = TcxContainerBorderStyle::cbsNone,
                                               .Kind = TcxLookAndFeelKind::lfUltraFlat,
                                               .NativeStyle = true,
                                               .SkinName = QStringLiteral("QORStyle")};
    TdxLayoutLookAndFeel LayoutSkinLookAndFeelTab{.Name = QStringLiteral("LayoutSkinLookAndFeelTab"),
                                                  .GroupCaptionTextColor = clWhite,
                                                  .GroupColor = 0x808080,
                                                  .ItemCaptionTextColor = clWhite,
                                                  .ControlBorderColor = clWhite,
                                                  .Kind = TcxLookAndFeelKind::lfFlat,
                                                  .NativeStyle = false,
                                                  .SkinName = QStringLiteral("QORStyleTab")};
    const QList<const TdxLayoutLookAndFeel *> LayoutLookAndFeelList{&LayoutSkinLookAndFeel, &LayoutSkinLookAndFeelTab};
};
