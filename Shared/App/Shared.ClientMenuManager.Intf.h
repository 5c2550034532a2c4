#pragma once

// The interface of the client's menus built from the server's menu entries.

#include "velClasses.h"

#include <QList>
#include <QPixmap>
#include <QString>

class TSOBaseActionMenuItem;
class TvelMMAction;
class TvelBaseItemEx;
class TvelMenuEditorEx;

using TSOBaseActionMenuItems = QList<TSOBaseActionMenuItem *>;

// The images of one menu, all of one square size.
class TMenuImageList
{
public:
    explicit TMenuImageList(int ASize) : FWidth(ASize), FHeight(ASize) {}
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Count() const { return static_cast<int>(FImages.size()); }
    int Add(const QPixmap &AImage)
    {
        FImages.append(AImage);
        return Count() - 1;
    }
    QPixmap Image(int AIndex) const { return FImages.value(AIndex); }

private:
    int FWidth;
    int FHeight;
    QList<QPixmap> FImages;
};

// The client's navigation built from the server's menus: actions by form id and the item
// trees of the main, top and side menus. Main thread only.
class ISharedClientMenuManager
{
public:
    virtual ~ISharedClientMenuManager() = default;

    virtual TvelNotifyEvent GetExecuteAction() const = 0;
    // Also becomes the execute handler of every action of the main, top, side and fixed
    // toolbar menus (the additional actions keep theirs).
    virtual void SetExecuteAction(const TvelNotifyEvent &Value) = 0;
    // Replaces all five menus; the manager keeps no reference to the entries.
    virtual void LoadMenus(const TSOBaseActionMenuItems &Main, const TSOBaseActionMenuItems &Top,
                           const TSOBaseActionMenuItems &Side, const TSOBaseActionMenuItems &ToolbarFixed,
                           const TSOBaseActionMenuItems &Additional) = 0;
    // Searches the main, top, side, fixed toolbar and additional actions, in that order.
    virtual bool FindAction(int FormID, TvelMMAction *&Action) const = 0;
    // Searches the main, top and side menu items; the first item made for the id.
    virtual bool FindMenuItem(int FormID, TvelBaseItemEx *&Item) const = 0;
    virtual bool FindMenuItemOfAction(TvelMMAction *Action, TvelBaseItemEx *&Item) const = 0;
    // "[number] [root] ... last caption"; empty for an unknown id.
    virtual QString GetFormTitle(int FormID) const = 0;
    virtual bool IsActionEnabled(int FormID) const = 0;
    virtual TvelMenuEditorEx *GetMainMenuEditor() const = 0;
    virtual TMenuImageList *GetMainMenuImageList() const = 0;
    virtual TvelMenuEditorEx *GetTopMenuEditor() const = 0;
    virtual TMenuImageList *GetTopMenuImageList() const = 0;
    virtual TvelMenuEditorEx *GetSideMenuEditor() const = 0;
    virtual TMenuImageList *GetSideMenuImageList() const = 0;
    // The fixed toolbar actions in server order; the manager owns them.
    virtual const QList<TvelMMAction *> &GetToolbarFixedActions() const = 0;
};
