#pragma once

// The status of a menu entry, handed on to the theme painters; umsNormal is an ordinary entry.
enum TvelMenuItemStatus : int { umsNormal = 0 };

enum TMenuCategory { mcManagement, mcGrassland, mcCashbook, mcController, mcQuintrel, mcOther };
