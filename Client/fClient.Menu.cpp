/*
 * Builds the menu page from the menu manager's root item. LoadMenu clears the old tiles and
 * sub-menus, then adds one tile for each visible child, with its action, form id, caption, enabled
 * state, menu number and picture. A plain tile's click goes to the page's TdmClientMenu. A
 * sub-menu tile pops up a QMenu whose entries call ExecuteFormID on that same object. FSubMenus
 * holds the sub-menus in tile order, so SubMenuOfTile can use tile indexes.
 */
#include "fClient.Menu.h"

#include "Shared.EventGuard.h"
#include "cxvelPanel.h"
#include "dClient.Main.Menu.h"
#include "uClient.ColorText.h"
#include "uClient.MenuManager.h"
#include "uClient.TDIManager.h"
#include "velGradientPanel.h"
#include "velMenuEditorEx.h"
#include "velTileControl.h"

#include <QEvent>
#include <QMenu>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr TColor clGray = 0x808080;
// The keyboard frame runs round the tile's white margin, over the grey to white of the page:
// black stands out from both.
constexpr TColor TileFocusFrameColor = clBlack;

} // namespace

TfrmClientMenu::TfrmClientMenu(QWidget *AParent) : TfrmClientBase(AParent)
{
    setObjectName(QStringLiteral("frmClientMenu"));
    RetranslateUi();
    resize(477, 337);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColorToQColor(clGray));
    setPalette(palette);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    cxImageList1 = new TvelImageList(128, 128, this);
    cxImageList1->setObjectName(QStringLiteral("cxImageList1"));

    velTileControl = new TvelTileControl(this);
    velTileControl->setObjectName(QStringLiteral("velTileControl"));
    QFont tileFont(QStringLiteral("Tahoma"));
    tileFont.setPixelSize(15);
    velTileControl->setFont(tileFont);
    velTileControl->SetTabStop(true);
    velTileControl->SetImageList(cxImageList1);
    velTileControl->TileSettings()->SetWidth(200);
    velTileControl->TileSettings()->SetHeight(130);
    velTileControl->TileSettings()->SetShowCaption(true);
    velTileControl->SetTileMarginX(5);
    velTileControl->SetTileMarginY(5);
    velTileControl->SetAlignment(taLeftJustify);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(velTileControl);
    // The busy overlay stays above the tiles.
    pnlBusy->raise();

    // Made a child of the tile control, not the page, so it shares the tiles' area.
    velGradientPanel1 = new TvelGradientPanel(velTileControl);
    velGradientPanel1->setObjectName(QStringLiteral("velGradientPanel1"));
    velGradientPanel1->GradientStyle()->SetColorBegin(clGray);
    velGradientPanel1->GradientStyle()->SetColorEnd(clWhite);
    velGradientPanel1->GradientStyle()->SetSteps(255);
    // Lowered so the tiles paint over it; the event filter below keeps it the tile control's size.
    velGradientPanel1->lower();
    velTileControl->installEventFilter(this);

    // FormCreate.
    if (IClientMainForm *mainForm = MainForm())
        velTileControl->SetLookAndFeelController(mainForm->LookAndFeelController());
    // Must exist before LoadMenu: the tiles take their pictures from its image list and send their
    // clicks to it.
    FdmMenuActions = new TdmClientMenu(this);
    LoadMenu();
}

TfrmClientMenu::~TfrmClientMenu() = default;

void TfrmClientMenu::RetranslateUi()
{
    setWindowTitle(TranslateText(QStringLiteral("Menu")));
}

void TfrmClientMenu::showEvent(QShowEvent *AEvent)
{
    TfrmClientBase::showEvent(AEvent);
    // The tiles are the page's only control: they take the keyboard whenever the page is shown,
    // also right after the login, so arrows and Enter work without a Tab or a click first.
    if (!AEvent->spontaneous())
        velTileControl->setFocus(Qt::OtherFocusReason);
}

bool TfrmClientMenu::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // The gradient fills the tile control behind its tiles.
    if (AWatched == velTileControl && AEvent->type() == QEvent::Resize)
        velGradientPanel1->setGeometry(velTileControl->rect());
    return TfrmClientBase::eventFilter(AWatched, AEvent);
}

void TfrmClientMenu::LoadMenu()
{
    TvelBaseItemEx *rootItem = nullptr;
    // Without a root item, or with one that is no container, this returns before anything is
    // cleared, so any tiles already shown stay.
    if (!MenuManager()->FindMenuItem(0, rootItem))
        return;
    auto *root = dynamic_cast<TvelBaseContainerItemEx *>(rootItem);
    if (!root)
        return;

    // Every path pairs BeginUpdate with EndUpdate: the catch ends the update before rethrowing, so
    // a failed build does not leave the control stuck in update.
    velTileControl->BeginUpdate();
    try {
        velTileControl->TileActions().clear();
        velTileControl->ClearTiles();
        // A menu already destroyed leaves its QPointer null, and deleting null does nothing.
        for (const QPointer<QMenu> &menu : std::as_const(FSubMenus))
            delete menu.data();
        FSubMenus.clear();

        // The click handlers hold a QPointer rather than the object, so a click after the actions
        // object is gone does nothing.
        const QPointer<TdmClientMenu> actions = FdmMenuActions;
        for (int i = 0; i < root->Count(); ++i) {
            TvelBaseItemEx *item = root->GetItem(i);
            if (!item || !item->Visible())
                continue;
            auto *tile = new TvelTile(velTileControl, velTileControl);
            tile->SetAction(item->Action());
            tile->SetFormID(item->FormID());
            tile->SetCaption(item->Caption());
            tile->SetEnabled(item->Enabled());
            tile->SetMenuNumber(StrToIntDef(item->MenuNumber(), -1));
            auto *subMenuItem = dynamic_cast<TvelSubMenuItemEx *>(item);
            tile->SetHasSubMenu(subMenuItem != nullptr);
            tile->SetShowImage(true);
            tile->SetFocusRectangleColor(TileFocusFrameColor);

            QMenu *subMenu = nullptr;
            if (subMenuItem) {
                // Parented to the page, so each menu also goes with the page; LoadMenu deletes the
                // old ones on a rebuild.
                subMenu = new QMenu(this);
                subMenu->setObjectName(QStringLiteral("SubMenu%1").arg(item->FormID()));
                for (int j = 0; j < subMenuItem->Count(); ++j) {
                    TvelBaseItemEx *subItem = subMenuItem->GetItem(j);
                    if (!subItem || !subItem->Visible())
                        continue;
                    QAction *entry = subMenu->addAction(subItem->Caption());
                    entry->setEnabled(subItem->Enabled());
                    const int formId = subItem->FormID();
                    // The form id is copied per entry, so each entry opens its own form.
                    connect(entry, &QAction::triggered, this, [actions, formId] {
                        if (actions)
                            actions->ExecuteFormID(formId);
                    });
                }
                tile->SetPopupmenu(subMenu);
                tile->OnClick = TvelTileEvent([subMenu](TvelTile *ATile) {
                    // Opens at the tile's bottom-left corner, mapped to screen coordinates.
                    RunGuarded([&] { subMenu->popup(ATile->mapToGlobal(QPoint(0, ATile->height()))); });
                });
            } else {
                tile->OnClick = TvelTileEvent([actions](TvelTile *ATile) {
                    if (actions)
                        actions->DoExecuteAction(ATile);
                });
            }
            // Plain tiles get a null entry too, keeping the index of FSubMenus equal to the tile's
            // index: the third tile's menu is at index 2.
            FSubMenus.append(subMenu);

            const int imageIndex = TdmClientMenu::ImageIndexOfFormID(item->FormID());
            // A tile gets no picture when its form id has no image index or the actions object is
            // gone.
            if (imageIndex >= 0 && FdmMenuActions)
                tile->SetPicture(FdmMenuActions->ilMainMenu->Image(imageIndex));
            velTileControl->AddTile(tile);
        }
    } catch (...) {
        velTileControl->EndUpdate();
        throw;
    }
    velTileControl->EndUpdate();
}

void TfrmClientMenu::GoToParentMenu()
{
    TvelMMAction *action = nullptr;
    // Does nothing when the action that opened the page is unknown or has no parent.
    if (MenuManager()->FindAction(SourceId(), action) && action && action->ParentAction())
        TDIManager()->OpenActionForm(action->ParentAction(), false);
}

QMenu *TfrmClientMenu::SubMenuOfTile(int AIndex) const
{
    // QList::value gives a null QPointer for an index out of range, such as -1, so such an index
    // returns null, as does a menu already deleted.
    return FSubMenus.value(AIndex).data();
}
