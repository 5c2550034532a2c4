#pragma once

#include "JsonWrapper.h"
#include "RestServer.RestResult.h"
#include "fClient.BaseEdit.h"
#include "uQOR.Global.h"
#include "uRestObjects.MilkYields.h"
#include "uSO.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include <memory>

class QTableView;

// The validation answer a reply carries: a JSON object with its "Kind", read as
// TQORRestValidate<T>; nullptr for anything else (empty, not JSON, another object, a proxy's
// page), so a stray object is never taken for an answer of kind OK.
template <class T> std::unique_ptr<TQORRestValidate<T>> ReadValidateAnswer(const QString &AContent)
{
    try {
        const TJsonValue json = Json::Parse(AContent);
        if (!json.is_object() || !json.contains("Kind"))
            return nullptr;
        return Deserialize::FromJSon<TQORRestValidate<T>>(&json);
    } catch (...) {
        return nullptr;
    }
}

// The rack grid's data source over a list of racks: a record is a list element (its handle is
// its index), a grid item is known by the handle its column binding holds (1 Current, 2 New,
// 3 Delete). As a Qt model a column is a grid item, a row a record. Main thread only.
class TdsRacksData : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int ItemCurrent = 1;
    static constexpr int ItemNew = 2;
    static constexpr int ItemDelete = 3;

    explicit TdsRacksData(QObject *AParent = nullptr);
    ~TdsRacksData() override;

    // The column bindings: the item handle of each grid item, by the item's index.
    void SetItemHandles(const QList<int> &AHandles);

    // The four operations the grid asks of its data source.
    int GetItemHandle(int AItemIndex) const;
    int GetRecordCount() const;
    // The field as a variant; a field without a value gives a null variant (isNull, of type
    // std::nullptr_t), an unknown item an empty one (invalid).
    QVariant GetValue(int ARecordHandle, int AItemHandle) const;
    // New takes a whole number (a null or empty value clears it), Delete a Boolean; Current and
    // unknown items take nothing. False when nothing was stored.
    bool SetValue(int ARecordHandle, int AItemHandle, const QVariant &AValue);

    // The racks, owned; nullptr when a reply's content was not a readable list.
    TObjectList<TRackData> *Data() const { return FData.get(); }
    // Replaces the racks (the old ones are freed) and lets the grid reload.
    void SetData(std::unique_ptr<TObjectList<TRackData>> AData);

    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &AIndex, const QVariant &AValue, int ARole = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &AIndex) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;
    // The captions are read again (after a change of language).
    void RetranslateHeaders();

private:
    TRackData *Record(int ARecordHandle) const;

    std::unique_ptr<TObjectList<TRackData>> FData;
    QList<int> FItemHandles;
};

// The editor of a whole number that may be empty: an empty text stores no value.
class TNullableIntegerDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *AParent, const QStyleOptionViewItem &AOption,
                          const QModelIndex &AIndex) const override;
    void setEditorData(QWidget *AEditor, const QModelIndex &AIndex) const override;
    void setModelData(QWidget *AEditor, QAbstractItemModel *AModel, const QModelIndex &AIndex) const override;
};

// The modal dialog in which the user corrects the rack numbers of one milk-yield recording: it
// loads them when shown (GET "/mpr/racknumbers?MPRID=<id>"), lets New and Delete be edited and
// posts the whole list back on Save. A save that fails keeps the dialog open with the edits.
class TfrmEditRackNumbers : public TfrmBaseEdit
{
    Q_OBJECT
public:
    explicit TfrmEditRackNumbers(QWidget *AOwner = nullptr);
    ~TfrmEditRackNumbers() override;

    // Shows the editor of that recording modally; True when it was closed by Save.
    static bool Execute(qint64 AMPRID);

    qint64 MPRID() const { return FMPRID; }
    void SetMPRID(qint64 AValue) { FMPRID = AValue; }
    TdsRacksData *dsRacks() const { return FdsRacks; }

    void done(int AResult) override;

    QTableView *grdRacks;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void btnSaveClick() override;
    void RetranslateUi() override;

private:
    void FormShow();
    // Main thread, while the dialog lives.
    void RacksReceived(const IRestResultPtr &ARestResult);
    // An edit still open in the grid goes into the racks.
    void CommitOpenEdit();

    qint64 FMPRID = 0;
    TdsRacksData *FdsRacks;
    bool FShown = false;
    bool FSaveFailed = false;
};
