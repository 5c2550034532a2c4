#pragma once

#include "fClient.Base.h"

#include <QList>
#include <QPointer>

class QMenu;
class TdmClientMenu;
class TvelGradientPanel;
class TvelImageList;
class TvelTileControl;

// The menu page, the first tab of the main window (form id 0): one tile per visible entry of
// the server's root menu item. A tile opens its function as a tab, or selects the tab where it
// is open; a tile with a sub-menu opens a menu of the entries below it.
class TfrmClientMenu : public TfrmClientBase
{
    Q_OBJECT
public:
    explicit TfrmClientMenu(QWidget *AParent = nullptr);
    ~TfrmClientMenu() override;

    // Opening the page reads no switches and leaves AShow as it is.
    void AfterCreate(bool &) override {}
    void AfterShow() override {}

    // The tiles of the root menu item (form id 0), rebuilt; no tiles without one.
    void LoadMenu();
    // Opens the parent of the action that opened this page.
    void GoToParentMenu();

    TvelTileControl *velTileControl;
    TvelImageList *cxImageList1;
    TvelGradientPanel *velGradientPanel1;
    // Owned by the page; the tiles' clicks go to it while it lives.
    QPointer<TdmClientMenu> FdmMenuActions;

    // The menu a sub-menu tile opens (null for other tiles).
    QMenu *SubMenuOfTile(int AIndex) const;

protected:
    // The page's caption in the current language; the tiles show the server's own texts.
    void RetranslateUi() override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void showEvent(QShowEvent *AEvent) override;

private:
    // Menus of the sub-menu tiles, in tile order (null for tiles without one).
    QList<QPointer<QMenu>> FSubMenus;
};
