#pragma once

#include <QObject>
#include <QString>

class TvelImageList;
class TvelTile;

// The menu page's data module: the tile pictures and what a tile click does.
class TdmClientMenu : public QObject
{
    Q_OBJECT
public:
    explicit TdmClientMenu(QObject *AOwner = nullptr);
    ~TdmClientMenu() override;

    // Nine pictures of 64 x 64, white on transparent for the dark tiles; owned.
    TvelImageList *ilMainMenu;

    // The index into ilMainMenu of a form id's tile picture; -1 for a form id without one.
    static int ImageIndexOfFormID(int AFormID);

    // The clicked tile's function: tab 0 for a form id of 0 or less, else the tab where that
    // form id is open, else the form opened as a new tab.
    void DoExecuteAction(TvelTile *Sender);
    void ExecuteFormID(int AFormID);
};
