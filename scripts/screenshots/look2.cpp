// Screenshot driver: the menu page's tiles in the product theme (one disabled, one with a
// sub-menu, one hovered), a menu bar with two popups open, a toolbar of two rows, and every
// registered theme's menu, toolbar and tile side by side; each saved as a PNG.
#include "velMenuAnimation.h"
#include "velMenuEditorEx.h"
#include "velMenuViewer.h"
#include "velTileControl.h"
#include "velToolBar.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Set once in main, from the first argument or a fixed folder; every Save writes its PNG here.
QString Folder;

// Returns what QImage::save reports, so each shot function can hand a failed write back to main.
// Main chains the shots with &&, so the first failed write also skips every later shot.
bool Save(const QImage &AImage, const QString &AName)
{
    return AImage.save(QDir(Folder).filePath(AName + QStringLiteral(".png")));
}

// A white pictogram for a tile: a ring with a bar, or a cow-like blob, by number.
QImage Pictogram(int AKind)
{
    // The 96 by 96 image starts fully transparent, so only the white strokes land on the tile's
    // own background.
    QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 7));
    painter.setBrush(Qt::NoBrush);
    // The kind is taken modulo 4, so ProductTiles' eight tiles cycle the shapes twice; tile 5, for
    // example, gets 5 % 4 = 1, the rectangle with a bar. A negative kind gives a negative
    // remainder and falls to the default shape.
    switch (AKind % 4) {
    case 0:
        painter.drawEllipse(QRect(14, 14, 68, 68));
        painter.drawLine(48, 30, 48, 66);
        break;
    case 1:
        painter.drawRect(QRect(18, 22, 60, 52));
        painter.drawLine(18, 40, 78, 40);
        break;
    case 2:
        painter.drawPolyline(QList<QPoint>{QPoint(14, 70), QPoint(36, 44), QPoint(56, 58), QPoint(82, 24)});
        break;
    default:
        painter.drawEllipse(QRect(20, 20, 24, 24));
        painter.drawEllipse(QRect(52, 20, 24, 24));
        painter.drawRoundedRect(QRect(18, 52, 60, 26), 8, 8);
        break;
    }
    return image;
}

// A 16 by 16 rounded square in the given colour, with an outline 1.5 times darker, sized for the
// 16 by 16 image lists below.
QImage Icon(const QColor &AColor)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(AColor);
    painter.setPen(AColor.darker(150));
    painter.drawRoundedRect(QRect(2, 2, 11, 11), 3, 3);
    return image;
}

// A menu bar: sub-menus open at a click, as captions on a gradient.
class TMenuBar : public TvelMenuViewer
{
public:
    using TvelMenuViewer::TvelMenuViewer;
    // Horizontal orientation together with click-only sub-menus gives the viewer a menu bar's
    // behaviour; Show only forwards to AddMenuItem.
    TvelMenuOrientation GetMenuOrientation() const override { return moHorizontal; }
    bool OpenSubMenusOnHover() const override { return false; }
    void Show(TvelBaseItemEx *AItem) { AddMenuItem(AItem); }
};

// Sends a mouse move with no buttons straight to the widget, synchronously, with the global
// position derived from the widget. Hover states are therefore drawn without moving the real
// pointer.
void Move(QWidget *AWidget, const QPoint &APos)
{
    QMouseEvent event(QEvent::MouseMove, APos, AWidget->mapToGlobal(APos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(AWidget, &event);
}

// The window with its popup windows drawn where they stand on the screen.
QImage Composite(QWidget *AWindow, const QList<QWidget *> &APopups)
{
    // Window and popup geometries are all top-level screen positions, so their union covers
    // everything to be drawn. Each grab is then offset by the union's top left. With the window at
    // (100,100) and a popup at (108,124), the window lands at (0,0) and the popup at (8,24); the
    // fill shows wherever neither one covers.
    QRect area = AWindow->geometry();
    for (QWidget *popup : APopups)
        area = area.united(popup->geometry());
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(QColor(0x3A, 0x6E, 0xA5));
    QPainter painter(&image);
    painter.drawPixmap(AWindow->geometry().topLeft() - area.topLeft(), AWindow->grab());
    for (QWidget *popup : APopups)
        painter.drawPixmap(popup->geometry().topLeft() - area.topLeft(), popup->grab());
    return image;
}

bool ProductTiles(TvelLookAndFeelController &AController)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Menu page"));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *control = new TvelTileControl(&window);
    layout->addWidget(control);
    control->SetLookAndFeelController(&AController);
    control->SetTileMarginX(5);
    control->SetTileMarginY(5);
    control->SetTabStop(true);
    control->TileSettings()->SetShowCaption(true);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(12);
    control->setFont(font);
    const QStringList captions = {QStringLiteral("Upload robot file"),
                                  QStringLiteral("Rack numbers"),
                                  QStringLiteral("Milk recordings of the herd this season"),
                                  QStringLiteral("Herd"),
                                  QStringLiteral("Grassland"),
                                  QStringLiteral("Cash book"),
                                  QStringLiteral("Reports"),
                                  QStringLiteral("Settings")};
    // The tile adds run between BeginUpdate and EndUpdate; keep the two paired around any further
    // AddTile calls.
    control->BeginUpdate();
    for (int i = 0; i < captions.size(); ++i) {
        auto *tile = new TvelTile(control, control);
        tile->SetCaption(captions.at(i));
        tile->SetMenuNumber(i + 1);
        tile->SetPicture(Pictogram(i));
        // Only index 3 ("Herd") is disabled and only index 4 ("Grassland") shows a sub-menu mark;
        // menu numbers run from 1.
        tile->SetEnabled(i != 3);
        tile->SetHasSubMenu(i == 4);
        control->AddTile(tile);
    }
    control->EndUpdate();
    window.resize(1280, 720);
    window.show();
    // Lets the show and the layout take effect before a tile is fetched and given a synthetic
    // enter event.
    QApplication::processEvents();
    TvelTile *hovered = control->GetTile(5);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(hovered, &enter);
    // The fade timer may be null, so it is checked before it is stopped. The fade is then stepped
    // by hand, 25 times, so the picture does not depend on how far a timer got.
    if (hovered->FadeTimer())
        hovered->FadeTimer()->stop();
    for (int i = 0; i < 25; ++i)
        hovered->FadeInStep();
    QApplication::processEvents();
    return Save(window.grab().toImage(), QStringLiteral("producttiles"));
}

bool MenuViewer(TvelLookAndFeelController &AController)
{
    // Every item is constructed with the editor as owner, so all of them live until MenuViewer
    // returns. The item lambda sets the caption and the parent and hands back the same pointer,
    // which lets a setter be chained onto it.
    TvelMenuEditorEx editor;
    TvelImageList images(16, 16);
    images.Add(Icon(QColor(0x2E, 0x8B, 0x57)));
    images.Add(Icon(QColor(0xC0, 0x39, 0x2B)));
    const auto item = [&editor](TvelComponent *AParent, const QString &ACaption, TvelBaseItemEx *AItem) {
        AItem->SetCaption(ACaption);
        AItem->SetParent(AParent);
        return AItem;
    };
    // The cast matches because the lambda returns exactly the TvelSubMenuItemEx it was given.
    auto *file =
        static_cast<TvelSubMenuItemEx *>(item(&editor, QStringLiteral("File"), new TvelSubMenuItemEx(&editor)));
    item(&editor, QStringLiteral("Edit"), new TvelSubMenuItemEx(&editor));
    item(&editor, QStringLiteral("Help"), new TvelSubMenuItemEx(&editor));
    file->SetAutoMenuNumber(true);
    item(file, QStringLiteral("New recording"), new TvelMenuItemEx(&editor))->SetImageIndex(0);
    item(file, QStringLiteral("Upload robot file"), new TvelMenuItemEx(&editor))->SetShortCut(0x4000 | 'U');
    // Separators are given an empty caption.
    item(file, QString(), new TvelSeparatorMenuItemEx(&editor));
    auto *recent =
        static_cast<TvelSubMenuItemEx *>(item(file, QStringLiteral("Recent files"), new TvelSubMenuItemEx(&editor)));
    item(file, QStringLiteral("Print"), new TvelMenuItemEx(&editor))->SetEnabled(false);
    item(file, QString(), new TvelSeparatorMenuItemEx(&editor));
    item(file, QStringLiteral("Exit"), new TvelMenuItemEx(&editor))->SetImageIndex(1);
    recent->SetAutoMenuNumber(true);
    for (const QString &name : {QStringLiteral("robot-0412.csv"), QStringLiteral("robot-0411.csv")})
        item(recent, name, new TvelMenuItemEx(&editor));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Menu viewer"));
    window.setStyleSheet(QStringLiteral("background: #f3f3f3"));
    auto *bar = new TMenuBar(&window);
    bar->SetLookAndFeelController(&AController);
    bar->SetPaintRootItems(priAsMenu);
    bar->SetDrawOwnBackground(true);
    bar->SetImages(&images);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(9);
    bar->setFont(font);
    for (int i = 0; i < editor.Count(); ++i)
        bar->Show(editor.GetItem(i));
    // The bar is placed by hand at the top of the window, with no layout.
    bar->setGeometry(0, 0, 480, 24);
    window.resize(480, 260);
    // A fixed window position plus activation puts the popups at known screen places, which
    // Composite then reads back through their geometry.
    window.move(100, 100);
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    // Lays out the captions once the window is shown and before any popup is opened from them.
    bar->LayoutItems();

    // Open "File", then "Recent files" from it, with the pointer on "Upload robot file".
    bar->SchedulePopup(file);
    // Each level is scheduled and then opened at once by DoPopup; the nested level is opened from
    // the first popup, not from the bar.
    bar->DoPopup();
    TvelPopupView *popup = bar->PopupView();
    popup->SchedulePopup(recent);
    popup->DoPopup();
    TvelPopupView *nested = popup->PopupView();
    QApplication::processEvents();
    // Called after the popups have been shown and before anything is grabbed. Main has already
    // switched the animation off its timer.
    StopMenuAnimation(nullptr);
    // Shown item 1 is "Upload robot file", the item after "New recording". Its paint rectangle is
    // offset by the popup's client origin, and +10,+5 puts the pointer just inside its top left
    // corner.
    const TRect upload = popup->ShownItems().at(1)->ViewData()->PaintRect;
    Move(popup, QPoint(upload.Left + 10, upload.Top + 5) + popup->ClientOrigin());
    // Stopped right after the hover, so nothing the timer would start can change the open popups
    // before they are grabbed.
    popup->PopupTimer()->stop();
    QApplication::processEvents();
    if (!popup || !nested)
        return false;
    return Save(Composite(&window, {popup, nested}), QStringLiteral("menuviewer"));
}

// A toolbar of six buttons with images and captions: a drop-down, a split and a disabled one.
TvelToolBar *MakeToolBar(QWidget *AParent, TvelLookAndFeelController &AController, TvelImageList *AImages, QMenu *AMenu)
{
    auto *bar = new TvelToolBar(AParent);
    bar->SetLookAndFeelController(&AController);
    bar->ToolButtonSettings()->SetShowButtonCaption(true);
    bar->ToolButtonSettings()->SetButtonHeight(44);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    bar->setFont(font);
    const QStringList captions = {QStringLiteral("New"),   QStringLiteral("Open"),  QStringLiteral("Upload"),
                                  QStringLiteral("Racks"), QStringLiteral("Print"), QStringLiteral("Settings")};
    bar->BeginUpdate();
    for (int i = 0; i < captions.size(); ++i) {
        auto *button = new TvelToolButton(nullptr, bar);
        button->SetCaption(captions.at(i));
        button->SetImages(AImages);
        // Image indexes wrap around the list, so it must hold at least one image. Three images
        // give the buttons 0,1,2,0,1,2; the single image in Themes gives 0 to every button.
        button->SetImageIndex(i % AImages->Count());
        // Button 1 ("Open") drops down the menu, button 2 ("Upload") is a split button on the same
        // menu, and button 4 ("Print") is disabled.
        if (i == 1)
            button->SetDropdownMenu(AMenu);
        if (i == 2) {
            button->SetKind(tbkSplit);
            button->SetSplitDropdownMenu(AMenu);
        }
        button->setEnabled(i != 4);
        bar->AddToolbarControl(button);
    }
    bar->EndUpdate();
    return bar;
}

void Hover(QWidget *AWidget)
{
    // Only an enter event is sent, never a leave, so the widget stays hot until it is destroyed.
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QApplication::sendEvent(AWidget, &enter);
}

bool ToolBar(TvelLookAndFeelController &AController)
{
    TvelImageList images(16, 16);
    for (const QColor &color : {QColor(0x2E, 0x8B, 0x57), QColor(0xC0, 0x39, 0x2B), QColor(0x29, 0x80, 0xB9)})
        images.Add(Icon(color));
    QMenu menu;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    TvelToolBar *bar = MakeToolBar(&window, AController, &images, &menu);
    layout->addWidget(bar);
    // The stretch keeps the wrapped bar at the top instead of spreading it over the window's
    // height.
    layout->addStretch();
    // Narrow enough for a second row.
    window.resize(230, 120);
    window.show();
    QApplication::processEvents();
    Hover(bar->GetControl(0));
    QApplication::processEvents();
    return Save(window.grab().toImage(), QStringLiteral("toolbar"));
}

// Each registered theme's popup menu, toolbar and tile in a row.
bool Themes()
{
    TvelMenuEditorEx editor;
    TvelImageList images(16, 16);
    images.Add(Icon(QColor(0x2E, 0x8B, 0x57)));
    auto *sub = new TvelSubMenuItemEx(&editor);
    sub->SetCaption(QStringLiteral("File"));
    sub->SetParent(&editor);
    sub->SetAutoMenuNumber(true);
    const QStringList entries = {QStringLiteral("New recording"), QStringLiteral("-"), QStringLiteral("Print"),
                                 QStringLiteral("Recent files"), QStringLiteral("Exit")};
    for (const QString &caption : entries) {
        // "-" becomes a separator and "Recent files" an empty sub-menu; every other caption
        // becomes a plain item. Only "Print" is disabled, and all of them use image 0.
        TvelBaseItemEx *item = caption == u"-"_qs ? static_cast<TvelBaseItemEx *>(new TvelSeparatorMenuItemEx(&editor))
                               : caption == u"Recent files"_qs
                                   ? static_cast<TvelBaseItemEx *>(new TvelSubMenuItemEx(&editor))
                                   : new TvelMenuItemEx(&editor);
        item->SetCaption(caption);
        item->SetImageIndex(0);
        item->SetEnabled(caption != u"Print"_qs);
        item->SetParent(sub);
    }
    const QList<const TvelThemeClass *> themes = RegisteredThemes();
    // Each theme gets a 150 pixel row: the popup at x 8, the toolbar at 250 and the tile at 570,
    // inside 760. Three themes give 760 by 450. With no registered themes the image has zero
    // height, so saving it fails and Themes returns false.
    QImage sheet(760, 150 * themes.size(), QImage::Format_RGB32);
    sheet.fill(QColor(0xD0, 0xD0, 0xD0));
    QPainter painter(&sheet);
    QFont labelFont(QStringLiteral("DejaVu Sans"));
    labelFont.setPixelSize(11);
    for (int row = 0; row < themes.size(); ++row) {
        const TvelThemeClass *themeClass = themes.at(row);
        // Each row has its own controller, so main's product controller is left untouched. It is
        // declared before this row's hosts and is therefore destroyed after the widgets that point
        // to it.
        TvelLookAndFeelController controller;
        controller.SetTheme(themeClass->ClassName());
        QWidget host;
        auto *bar = new TMenuBar(&host);
        bar->SetLookAndFeelController(&controller);
        bar->SetImages(&images);
        // The same editor-owned sub-menu item is shown in every row's bar; the editor outlives all
        // the bars.
        bar->Show(sub);
        bar->setGeometry(0, 0, 60, 22);
        host.resize(60, 22);
        host.show();
        bar->LayoutItems();
        bar->SchedulePopup(sub);
        bar->DoPopup();
        TvelPopupView *popup = bar->PopupView();
        QApplication::processEvents();
        StopMenuAnimation(nullptr);
        // The first shown item, "New recording", is hovered 30 pixels in.
        const TRect selected = popup->ShownItems().first()->ViewData()->PaintRect;
        Move(popup, QPoint(selected.Left + 30, selected.Top + 5) + popup->ClientOrigin());
        popup->PopupTimer()->stop();
        const int top = row * 150;
        painter.setFont(labelFont);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(8, top + 14),
                         themeClass->ThemeName() + QStringLiteral(" (") + controller.ColorScheme() + u')');
        painter.drawPixmap(8, top + 20, popup->grab());

        QMenu menu;
        QWidget toolHost;
        TvelToolBar *toolbar = MakeToolBar(&toolHost, controller, &images, &menu);
        toolbar->setGeometry(0, 0, 300, 44);
        toolHost.resize(300, 44);
        toolHost.show();
        QApplication::processEvents();
        Hover(toolbar->GetControl(0));
        painter.drawPixmap(250, top + 20, toolHost.grab());

        // The tile is painted by the theme straight onto an image, with no tile widget. The inner
        // scope ends tilePainter before the image is drawn onto the sheet.
        QImage tile(180, 120, QImage::Format_RGB32);
        tile.fill(QColor(0xF0, 0xF0, 0xF0));
        {
            QPainter tilePainter(&tile);
            TvelCanvas canvas(tilePainter);
            TvelItemPaintData data;
            data.ItemRect = TRect(3, 3, 177, 117);
            data.Enabled = true;
            data.Caption = QStringLiteral("Upload robot file");
            data.MenuNumber = 1;
            data.ShowMenuNumbers = true;
            data.ShowMenuCaptions = true;
            data.ShowMenuImages = true;
            data.HasChilds = true;
            data.FontSize = 11;
            data.FontName = QStringLiteral("Tahoma");
            data.Picture = Pictogram(0);
            controller.MenuTheme()->PaintTile(canvas, data);
        }
        painter.drawImage(570, top + 20, tile);
        // Closes the row's popup and then deletes any objects queued with deleteLater, before the
        // hosts go out of scope.
        bar->ClosePopup();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return Save(sheet, QStringLiteral("themes"));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Without an argument the shots go to a fixed folder under /tmp.
    Folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/look2-shots");
    // Themes must be registered before SetTheme names one by class and before Themes lists them.
    RegisterThemes();
    TvelMenuAnimation::Instance().SetTimerDriven(false);
    TvelLookAndFeelController controller;
    controller.SetTheme(QStringLiteral("TvelThemeQOR"));
    controller.SetBlend(false);
    // && stops at the first function that fails, so a single failure yields "failed" and exit code
    // 1.
    const bool ok = ProductTiles(controller) && MenuViewer(controller) && ToolBar(controller) && Themes();
    std::printf("%s\n", ok ? "saved" : "failed");
    return ok ? 0 : 1;
}
