#include "Shared.FileDialogs.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLayout>
#include <QLocale>
#include <QMimeDatabase>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include <algorithm>
#include <utility>

namespace {

TFileDialogAnswerer &Answerer()
{
    static TFileDialogAnswerer answerer;
    return answerer;
}

// The columns of Qt's detail view after the name.
enum TDetailColumn { dcSize = 1, dcType = 2, dcDate = 3 };

// The width the view's items take to show AText whole.
int ItemWidth(const QTreeView &AView, const QString &AText)
{
    QStyleOptionViewItem option;
    option.initFrom(&AView);
    option.font = AView.font();
    option.fontMetrics = AView.fontMetrics();
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = AText;
    return AView.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &AView).width();
}

// The widest texts the columns are likely to hold, as the file system model writes them.
QStringList SampleTexts(int AColumn)
{
    QStringList texts;
    const QLocale locale = QLocale::system();
    switch (AColumn) {
    case dcSize:
        for (const qint64 bytes : {qint64(1023), qint64(1048575), qint64(1073741823), qint64(1099511627775)})
            texts.append(locale.formattedDataSize(bytes));
        break;
    case dcType:
        texts.append(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"));
        for (const char *mime : {"text/plain", "text/csv", "application/xml"})
            texts.append(QMimeDatabase().mimeTypeForName(QLatin1String(mime)).comment());
        break;
    case dcDate:
        for (int month = 1; month <= 12; ++month)
            texts.append(locale.toString(QDateTime(QDate(2000, month, 28), QTime(23, 59, 59)), QLocale::ShortFormat));
        break;
    }
    return texts;
}

// Makes the dialog wide enough for the tree's columns, within the screen.
void FitDialogToColumns(QFileDialog &ADialog, const QTreeView &AView)
{
    const int needed = AView.header()->length() + 2 * AView.frameWidth() +
                       AView.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &AView);
    const int missing = needed - AView.width();
    if (missing <= 0)
        return;
    int width = ADialog.width() + missing;
    if (const QScreen *screen = ADialog.screen())
        width = std::min(width, screen->availableGeometry().width());
    ADialog.resize(std::max(width, ADialog.width()), ADialog.height());
}

// Grows the size, type and date columns to the rows AFirst to ALast of the folder shown; never
// shrinks them.
void GrowDetailColumns(QFileDialog &ADialog, QTreeView &AView, const QModelIndex &AParent, int AFirst, int ALast)
{
    if (AParent != AView.rootIndex())
        return;
    const QAbstractItemModel *model = AView.model();
    for (const int column : {dcSize, dcType, dcDate}) {
        int width = AView.columnWidth(column);
        for (int row = AFirst; row <= ALast; ++row)
            width = std::max(width, AView.sizeHintForIndex(model->index(row, column, AParent)).width());
        if (width > AView.columnWidth(column))
            AView.setColumnWidth(column, width);
    }
    FitDialogToColumns(ADialog, AView);
}

// Qt sizes the detail columns for "128.88 GB", "mp3Folder" and "10/29/81 02:02PM", which cuts
// longer sizes, types and dates: the columns start wide enough for the widest likely texts and
// grow to the files they show, and the dialog takes the width its columns need.
void FitDetailColumns(QFileDialog &ADialog)
{
    auto *view = ADialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view || !view->model() || view->header()->count() <= dcDate)
        return;
    for (const int column : {dcSize, dcType, dcDate}) {
        int width = view->columnWidth(column);
        for (const QString &text : SampleTexts(column))
            width = std::max(width, ItemWidth(*view, text));
        view->setColumnWidth(column, width);
    }
    if (QLayout *layout = ADialog.layout())
        layout->activate();
    FitDialogToColumns(ADialog, *view);
    // Rows arrive, and their types later, from the file system model's own thread.
    QFileDialog *dialog = &ADialog;
    const QAbstractItemModel *model = view->model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, view,
                     [dialog, view](const QModelIndex &AParent, int AFirst, int ALast) {
                         GrowDetailColumns(*dialog, *view, AParent, AFirst, ALast);
                     });
    QObject::connect(model, &QAbstractItemModel::dataChanged, view,
                     [dialog, view](const QModelIndex &ATopLeft, const QModelIndex &ABottomRight) {
                         GrowDetailColumns(*dialog, *view, ATopLeft.parent(), ATopLeft.row(), ABottomRight.row());
                     });
    // A folder visited before has its rows already.
    QObject::connect(dialog, &QFileDialog::directoryEntered, view, [dialog, view] {
        GrowDetailColumns(*dialog, *view, view->rootIndex(), 0, view->model()->rowCount(view->rootIndex()) - 1);
    });
}

} // namespace

TFileDialogAnswerer SetFileDialogAnswerer(TFileDialogAnswerer AAnswerer)
{
    return std::exchange(Answerer(), std::move(AAnswerer));
}

std::unique_ptr<QFileDialog> CreateOpenFileDialog(QWidget *AParent, const TFileDialogRequest &ARequest)
{
    auto dialog = std::make_unique<QFileDialog>(AParent);
    // Qt's own dialog on every desktop: it speaks the program's language through Qt's translations.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!ARequest.Caption.isEmpty())
        dialog->setWindowTitle(ARequest.Caption);
    const QFileInfo start(ARequest.FileName);
    if (!ARequest.FileName.isEmpty()) {
        if (start.isDir()) {
            dialog->setDirectory(start.absoluteFilePath());
        } else if (start.dir().exists()) {
            dialog->setDirectory(start.absolutePath());
            dialog->selectFile(start.fileName());
        }
    }
    FitDetailColumns(*dialog);
    return dialog;
}

QString GetOpenFileName(QWidget *AParent, const TFileDialogRequest &ARequest)
{
    if (Answerer())
        return Answerer()(ARequest);
    const std::unique_ptr<QFileDialog> dialog = CreateOpenFileDialog(AParent, ARequest);
    if (dialog->exec() != QDialog::Accepted)
        return QString();
    return dialog->selectedFiles().value(0);
}
