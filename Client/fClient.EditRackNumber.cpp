/*
 * Implements the rack-number dialog: a table model over the deserialised rack list, a line-edit
 * delegate for the New column, and the dialog that loads and saves through the REST action
 * manager. The first show starts an asynchronous GET, and its reply replaces the model's list.
 * Grid edits go through setData into SetValue, which writes the TRackData fields. Columns reach
 * fields through FItemHandles rather than by position. Save first commits any open editor, then
 * posts the whole list synchronously; on failure it sets FSaveFailed, so the done(mrOk) that
 * follows returns without closing.
 */
#include "fClient.EditRackNumber.h"

#include "Shared.EventGuard.h"
#include "Shared.ManagerContainer.h"
#include "uClient.RestActionManager.h"
#include "uMessageDialog.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString RacksPath = QStringLiteral("/mpr/racknumbers");

QVariant NullableValue(const VMNullable<qint32> &AValue)
{
    // A missing value becomes a variant holding std::nullptr_t, which isNull reports as null.
    // Callers can tell it apart from the invalid variant that an unknown item gives.
    return AValue.HasValue() ? QVariant(AValue.Value()) : QVariant::fromValue(nullptr);
}

QVariant NullableValue(const VMNullable<bool> &AValue)
{
    return AValue.HasValue() ? QVariant(AValue.Value()) : QVariant::fromValue(nullptr);
}

// A null variant, an invalid one and empty text all stand for no value.
bool IsNoValue(const QVariant &AValue)
{
    // For example, "" from a cleared editor counts as no value. " " is not empty, so SetValue on
    // New trims it to "", toInt fails, and the edit is refused.
    return !AValue.isValid() || AValue.isNull() ||
           (AValue.typeId() == QMetaType::QString && AValue.toString().isEmpty());
}

} // namespace

// The default bindings put Current in column 0, New in 1 and Delete in 2. The dialog's delegate on
// column 1 relies on this order.
TdsRacksData::TdsRacksData(QObject *AParent)
    : QAbstractTableModel(AParent),
      FData(std::make_unique<TObjectList<TRackData>>()), FItemHandles{ItemCurrent, ItemNew, ItemDelete}
{}

TdsRacksData::~TdsRacksData() = default;

void TdsRacksData::SetItemHandles(const QList<int> &AHandles)
{
    // A full reset is used because the new bindings may change both the number of columns and what
    // each one shows.
    beginResetModel();
    FItemHandles = AHandles;
    endResetModel();
}

int TdsRacksData::GetItemHandle(int AItemIndex) const
{
    // A column past the bindings gets handle 0. That matches no item, so the column shows nothing
    // and stays read-only.
    return FItemHandles.value(AItemIndex, 0);
}

int TdsRacksData::GetRecordCount() const
{
    // FData is null after a reply that could not be read, and then the model has no rows.
    return FData ? int(FData->Count()) : 0;
}

TRackData *TdsRacksData::Record(int ARecordHandle) const
{
    // A record handle is the list index, so anything outside 0 to count - 1 gives nullptr, and
    // every caller treats that as nothing there.
    return ARecordHandle >= 0 && ARecordHandle < GetRecordCount() ? (*FData)[ARecordHandle] : nullptr;
}

QVariant TdsRacksData::GetValue(int ARecordHandle, int AItemHandle) const
{
    const TRackData *rack = Record(ARecordHandle);
    if (!rack)
        return QVariant();
    switch (AItemHandle) {
    case ItemCurrent:
        return NullableValue(rack->CurrentNR());
    case ItemNew:
        return NullableValue(rack->NewNR());
    case ItemDelete:
        return NullableValue(rack->Delete());
    default:
        return QVariant();
    }
}

bool TdsRacksData::SetValue(int ARecordHandle, int AItemHandle, const QVariant &AValue)
{
    TRackData *rack = Record(ARecordHandle);
    if (!rack)
        return false;
    switch (AItemHandle) {
    case ItemNew: {
        if (IsNoValue(AValue)) {
            rack->NewNR() = nullptr;
            return true;
        }
        bool ok = false;
        // "42" stores 42, and "12a" is refused, keeping the old number. "9999999999" passes the
        // editor's ten-digit check but overflows int, so toInt fails and nothing is stored.
        const int number = AValue.toString().trimmed().toInt(&ok);
        if (!ok)
            return false;
        rack->NewNR() = number;
        return true;
    }
    case ItemDelete:
        if (IsNoValue(AValue))
            rack->Delete() = nullptr;
        else
            rack->Delete() = AValue.toBool();
        return true;
    default:
        // Current is read-only, and unknown items take nothing.
        return false;
    }
}

void TdsRacksData::SetData(std::unique_ptr<TObjectList<TRackData>> AData)
{
    // The reset begins before the list is swapped, so no view reads rows of the list that is freed
    // here.
    beginResetModel();
    FData = std::move(AData);
    endResetModel();
}

int TdsRacksData::rowCount(const QModelIndex &AParent) const
{
    // The table is flat: a valid parent has no children.
    return AParent.isValid() ? 0 : GetRecordCount();
}

int TdsRacksData::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : int(FItemHandles.size());
}

QVariant TdsRacksData::data(const QModelIndex &AIndex, int ARole) const
{
    if (!AIndex.isValid())
        return QVariant();
    const int item = GetItemHandle(AIndex.column());
    const QVariant value = GetValue(AIndex.row(), item);
    // Delete is shown only as a check box, with no text. A null or false value shows as Unchecked.
    if (item == ItemDelete) {
        if (ARole == Qt::CheckStateRole)
            return value.toBool() ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    }
    if (ARole == Qt::DisplayRole || ARole == Qt::EditRole)
        return value.isNull() ? QVariant() : value;
    if (ARole == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

bool TdsRacksData::setData(const QModelIndex &AIndex, const QVariant &AValue, int ARole)
{
    if (!AIndex.isValid())
        return false;
    const int item = GetItemHandle(AIndex.column());
    QVariant value = AValue;
    // Delete accepts only the check-state role. Only Qt::Checked becomes true, so a partial check
    // is stored as false. Every other column accepts only the edit role.
    if (item == ItemDelete) {
        if (ARole != Qt::CheckStateRole)
            return false;
        value = AValue.value<Qt::CheckState>() == Qt::Checked;
    } else if (ARole != Qt::EditRole)
        return false;
    if (!SetValue(AIndex.row(), item, value))
        return false;
    // dataChanged is emitted only when SetValue stored something, and it names just the role that
    // changed.
    emit dataChanged(AIndex, AIndex, {ARole});
    return true;
}

Qt::ItemFlags TdsRacksData::flags(const QModelIndex &AIndex) const
{
    if (!AIndex.isValid())
        return Qt::NoItemFlags;
    // Current is only enabled and selectable, so the grid never opens an editor on it.
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    switch (GetItemHandle(AIndex.column())) {
    case ItemNew:
        return base | Qt::ItemIsEditable;
    case ItemDelete:
        return base | Qt::ItemIsUserCheckable;
    default:
        return base;
    }
}

QVariant TdsRacksData::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    // Vertical captions and other roles fall back to the base class defaults.
    if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole)
        return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
    switch (GetItemHandle(ASection)) {
    case ItemCurrent:
        return TfrmBaseEdit::TranslateText(QStringLiteral("Current"));
    case ItemNew:
        return TfrmBaseEdit::TranslateText(QStringLiteral("New"));
    case ItemDelete:
        return TfrmBaseEdit::TranslateText(QStringLiteral("Delete"));
    default:
        return QVariant();
    }
}

void TdsRacksData::RetranslateHeaders()
{
    // With no columns nothing is emitted, since the last section would be -1.
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QWidget *TNullableIntegerDelegate::createEditor(QWidget *AParent, const QStyleOptionViewItem &,
                                                const QModelIndex &) const
{
    auto *editor = new QLineEdit(AParent);
    editor->setObjectName(QStringLiteral("edtNullableInteger"));
    editor->setAlignment(Qt::AlignRight);
    // Ten digits cover every 32-bit number; a larger one is refused when stored.
    editor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,10}")), editor));
    return editor;
}

void TNullableIntegerDelegate::setEditorData(QWidget *AEditor, const QModelIndex &AIndex) const
{
    const QVariant value = AIndex.data(Qt::EditRole);
    // An invalid edit value, meaning no number, gives empty text, not the text of a null variant.
    static_cast<QLineEdit *>(AEditor)->setText(value.isValid() ? value.toString() : QString());
}

void TNullableIntegerDelegate::setModelData(QWidget *AEditor, QAbstractItemModel *AModel,
                                            const QModelIndex &AIndex) const
{
    const QString text = static_cast<QLineEdit *>(AEditor)->text().trimmed();
    // "" and "-" both pass the validator while the user is still typing, and both store no value.
    // "-5" is passed as text, and SetValue converts it.
    AModel->setData(AIndex, text.isEmpty() || text == u"-" ? QVariant::fromValue(nullptr) : QVariant(text),
                    Qt::EditRole);
}

TfrmEditRackNumbers::TfrmEditRackNumbers(QWidget *AOwner) : TfrmBaseEdit(AOwner)
{
    setObjectName(QStringLiteral("frmEditRackNumbers"));
    // The model is a child of the dialog, so the two are freed together.
    FdsRacks = new TdsRacksData(this);
    FdsRacks->setObjectName(QStringLiteral("dsRacks"));

    grdRacks = new QTableView(this);
    grdRacks->setObjectName(QStringLiteral("grdRacks"));
    grdRacks->setModel(FdsRacks);
    // Column 1 is New only under the model's default bindings.
    grdRacks->setItemDelegateForColumn(1, new TNullableIntegerDelegate(grdRacks));
    grdRacks->verticalHeader()->hide();
    grdRacks->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grdRacks->horizontalHeader()->setSectionsMovable(false);
    grdRacks->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdRacks->setSelectionMode(QAbstractItemView::SingleSelection);
    grdRacks->setSortingEnabled(false);

    // The grid takes the page control's place above the button bar.
    pcBase->hide();
    // The cast needs the base form's layout to be a QVBoxLayout. Index 0 puts the grid first, and
    // stretch 1 gives it the spare height.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, grdRacks, 1);

    resize(305, height());
    // Runs last so that the title and the model's headers are set once both exist.
    RetranslateUi();
}

TfrmEditRackNumbers::~TfrmEditRackNumbers() = default;

bool TfrmEditRackNumbers::Execute(qint64 AMPRID)
{
    TfrmEditRackNumbers dialog;
    dialog.SetMPRID(AMPRID);
    return dialog.ShowModal() == mrOk;
}

void TfrmEditRackNumbers::RetranslateUi()
{
    TfrmBaseEdit::RetranslateUi();
    setWindowTitle(TranslateText(QStringLiteral("Edit rack numbers")));
    // The headers read their captions again through the model's headerData.
    FdsRacks->RetranslateHeaders();
}

void TfrmEditRackNumbers::showEvent(QShowEvent *AEvent)
{
    TfrmBaseEdit::showEvent(AEvent);
    // Only the first show loads the racks, so showing the dialog again neither reloads them nor
    // discards edits.
    if (FShown)
        return;
    FShown = true;
    RunGuarded([this] { FormShow(); });
}

void TfrmEditRackNumbers::FormShow()
{
    // The id is copied when the dialog is shown, and the query is built from that copy.
    const qint64 id = FMPRID;
    // A reply that arrives after the dialog is gone finds nobody: nothing of it runs.
    RestActionManager()
        ->CreateRestAction()
        ->SetCaller(this)
        ->SetRestURI(RacksPath)
        ->SetQueryParams(
            [id](IQueryParams &AQueryParams) { AQueryParams.Add(QStringLiteral("MPRID"), QString::number(id)); })
        ->GetASync([this](const IRestResultPtr &ARestResult) { RacksReceived(ARestResult); });
}

void TfrmEditRackNumbers::RacksReceived(const IRestResultPtr &ARestResult)
{
    // Any failed reply only shows a notice, and the grid keeps what it had.
    if (!ARestResult->GetSuccessful()) {
        ShowMessageDialog(TranslateText(QStringLiteral("Rack numbers")),
                          TranslateText(QStringLiteral("No rack numbers found.")), mtInformation, {mbOK}, mbOK);
        return;
    }
    std::unique_ptr<TObjectList<TRackData>> racks;
    try {
        // If the content is not a rack list, racks stays null, SetData clears the grid, and a
        // later Save posts "[]".
        racks = Deserialize::FromJSonList<TRackData>(ARestResult->GetContent());
    } catch (...) {
        // Not a list of racks: the grid stays empty.
    }
    FdsRacks->SetData(std::move(racks));
}

void TfrmEditRackNumbers::CommitOpenEdit()
{
    const QModelIndex current = grdRacks->currentIndex();
    if (QWidget *editor = grdRacks->indexWidget(current))
        emit grdRacks->itemDelegateForIndex(current)->commitData(editor);
}

void TfrmEditRackNumbers::btnSaveClick()
{
    CommitOpenEdit();
    // The flag is cleared before every attempt, so only the latest save decides whether OK may
    // close.
    FSaveFailed = false;
    // Every rack goes, changed or not; without a list (nothing loaded) an empty array.
    const QString text = FdsRacks->Data() ? Serialize::ToJson(*FdsRacks->Data(), true, false) : QStringLiteral("[]");
    IRestResultPtr result;
    // Post is synchronous and fills result, which may stay null; the check below covers that.
    RestActionManager()->CreateRestAction()->SetRestURI(RacksPath)->SetContentJson(text)->Post(result);
    const QString caption = TranslateText(QStringLiteral("Rack numbers"));
    if (result && result->GetSuccessful()) {
        // The server's message is shown only when the content is a validation answer. Any other
        // successful reply saves silently.
        if (const auto answer = ReadValidateAnswer<TSerializableObject>(result->GetContent()))
            ShowMessageDialog(caption, answer->Message(), mtInformation, {mbOK}, mbOK);
        return;
    }
    // done reads this flag to keep the dialog open.
    FSaveFailed = true;
    ShowMessageDialog(caption, TranslateText(QStringLiteral("Failed!")), mtError, {mbOK}, mbOK);
}

void TfrmEditRackNumbers::done(int AResult)
{
    // After a failed save the edits stay, so Save can be tried again or Cancel chosen.
    if (AResult == mrOk && std::exchange(FSaveFailed, false))
        return;
    // std::exchange clears the flag as it reads it, so only the one done(mrOk) right after a
    // failed save is swallowed. Any result other than mrOk, such as Cancel, always closes.
    TfrmBaseEdit::done(AResult);
}
