/*
 * Fills a paint record with the starting values that menu and toolbar painting uses, several of
 * which differ from the record's own member defaults.
 */
#include "velMenuConsts.h"

void InitItemPaintData(TvelItemPaintData &APaintData)
{
    APaintData.ItemRect = TRect(0, 0, 0, 0);
    // Enabled, IsRootItem, Collapsed and the caption, image and number Show flags start true here,
    // while a new record holds false.
    APaintData.Enabled = true;
    APaintData.Selected = false;
    APaintData.Down = false;
    APaintData.MenuItemStatus = umsNormal;
    APaintData.Caption.clear();
    APaintData.ShortCut = 0;
    APaintData.MenuNumber = 0;
    APaintData.ImageIndex = 0;
    APaintData.MenuOrientation = moHorizontal;
    APaintData.Images = nullptr;
    APaintData.Glyph = QImage();
    APaintData.Toolbar = nullptr;
    APaintData.IsRootItem = true;
    APaintData.PaintRootItems = priAsSubItems;
    APaintData.ShowMenuCaptions = true;
    APaintData.ShowMenuImages = true;
    APaintData.ShowMenuNumbers = true;
    APaintData.ShowDropDownArrows = false;
    APaintData.ShowSpine = false;
    APaintData.GroupState = velgsNormal;
    APaintData.ButtonState = velbsNormal;
    APaintData.Collapsed = true;
    APaintData.BGGradientDirection = gdHorizontal;
    APaintData.FontSize = 10;
    APaintData.HasDropDownMenu = false;
    APaintData.HasChilds = false;
    APaintData.Lighten = 0;
}
