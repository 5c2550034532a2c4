#pragma once

#include "velCanvas.h"
#include "velClasses.h"
#include "velRect.h"

#include <QImage>
#include <QString>

class QWidget;

// The status of a menu entry, handed on to the theme painters; umsNormal is an ordinary entry.
enum TvelMenuItemStatus : int { umsNormal = 0 };

enum TMenuCategory { mcManagement, mcGrassland, mcCashbook, mcController, mcQuintrel, mcOther };

enum TvelMenuOrientation { moHorizontal, moVertical };
// How a viewer presents its root items.
enum TPaintRootItems { priAsSubItems, priAsToolbar, priAsMenu };
enum TvelOutlookBarGroupState { velgsNormal, velgsHot, velgsSelected, velgsSelectedHot };
enum TvelOutlookBarButtonState { velbsNormal, velbsHot, velbsDown };
// Where the pointer is on a button: outside, over it, over a split button's drop-down part.
enum TMouseInButton { mibFalse, mibButton, mibSplitButton };

// What a menu item, toolbar button or tile hands to a theme painter for one element. Painters
// take it by value: they may change their copy, never the caller's. A new record holds zero,
// False and none in every field.
struct TvelItemPaintData
{
    TRect ItemRect;
    bool Enabled = false;
    // Hot: under the pointer or the keyboard selection.
    bool Selected = false;
    TvelMenuItemStatus MenuItemStatus = umsNormal;
    bool Down = false;
    QString Caption;
    TShortCut ShortCut = 0;
    int MenuNumber = 0;
    TvelMenuOrientation MenuOrientation = moHorizontal;
    const TvelImageList *Images = nullptr;
    // Negative for none.
    int ImageIndex = 0;
    // The element sits on the top level of a menu bar or toolbar.
    bool IsRootItem = false;
    TPaintRootItems PaintRootItems = priAsSubItems;
    bool ShowMenuCaptions = false;
    bool ShowMenuImages = false;
    bool ShowMenuNumbers = false;
    bool ShowDropDownArrows = false;
    bool ShowSpine = false;
    TvelOutlookBarGroupState GroupState = velgsNormal;
    TvelOutlookBarButtonState ButtonState = velbsNormal;
    bool Collapsed = false;
    QImage Glyph;
    TGradientDirection BGGradientDirection = gdHorizontal;
    int FontSize = 0;
    QString FontName;
    TFontStyles FontStyle = 0;
    bool HasDropDownMenu = false;
    // The entry has child entries (a tile that opens a sub-menu).
    bool HasChilds = false;
    // The toolbar being painted, when a toolbar paints.
    QWidget *Toolbar = nullptr;
    // Hover lightening step of a tile, 0 to 25.
    int Lighten = 0;
    QImage Picture;
};

// The defaults of menu and toolbar painting; FontName, FontStyle and Picture stay as they are.
// ImageIndex becomes 0, not -1.
void InitItemPaintData(TvelItemPaintData &APaintData);
