#include "fClient.Upload.RobotResults.h"

#include "Shared.EventGuard.h"
#include "Shared.FileDialogs.h"
#include "Shared.FormClassRegistry.h"
#include "Shared.ManagerContainer.h"
#include "fClient.EditRackNumber.h"
#include "uClient.BusyManager.h"
#include "uClient.RestActionManager.h"
#include "uClient.Settings.h"
#include "uMessageDialog.h"
#include "uRestObjects.ResultFile.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int MaxWarningLength = 200;

QString Translate(const char *AText)
{
    return TfrmClientBase::TranslateText(QString::fromUtf8(AText));
}

// The wrapper an upload sends: a result file of type 4 named AFileName that holds AContent.
std::unique_ptr<TQORRestValidate<TResultFile>> RobotResultUpload(const QString &AFileName,
                                                                 std::unique_ptr<TSerializableStream> AContent)
{
    auto wrapper = std::make_unique<TQORRestValidate<TResultFile>>();
    wrapper->SetData(std::make_unique<TResultFile>());
    TResultFile *resultFile = wrapper->Data();
    resultFile->ResultType() = 4;
    resultFile->Filename() = AFileName;
    resultFile->SetFileContent(std::move(AContent));
    return wrapper;
}

// "sent / total unit", both in the total's unit, so the text is never wider than at the start.
QString ProgressText(qint64 ASentCount, qint64 ATotal)
{
    static const char *const Units[] = {"bytes", "KiB", "MiB", "GiB"};
    int unit = 0;
    double scale = 1;
    while (unit < 3 && double(ATotal) >= scale * 1024) {
        scale *= 1024;
        ++unit;
    }
    const int decimals = unit == 0 ? 0 : 1;
    const QLocale locale;
    return QStringLiteral("%1 / %2 %3")
        .arg(locale.toString(double(ASentCount) / scale, 'f', decimals),
             locale.toString(double(ATotal) / scale, 'f', decimals), QLatin1String(Units[unit]));
}

// A push button that shows and triggers an action, as the action list binds them.
void BindButton(QPushButton *AButton, QAction *AAction)
{
    QObject::connect(AButton, &QPushButton::clicked, AAction, &QAction::trigger);
    const auto follow = [AButton, AAction] {
        AButton->setText(AAction->text());
        AButton->setEnabled(AAction->isEnabled());
    };
    QObject::connect(AAction, &QAction::changed, AButton, follow);
    follow();
}

} // namespace

TBodyPieces RobotResultUploadPieces(const QString &AFileName, const std::shared_ptr<TBodyFile> &AFile, qint64 ASize)
{
    auto content = std::make_unique<TSerializableStream>();
    content->SetFile(AFile, ASize);
    return JsonBodyPieces(RobotResultUpload(AFileName, std::move(content)).get());
}

TBodyPieces RobotResultUploadPieces(const QString &AFileName, const QByteArray &AContent)
{
    auto content = std::make_unique<TSerializableStream>();
    content->Write(AContent);
    return JsonBodyPieces(RobotResultUpload(AFileName, std::move(content)).get());
}

QByteArray RobotResultUploadBody(const QString &AFileName, const QByteArray &AContent)
{
    return TvmBodyStream(RobotResultUploadPieces(AFileName, AContent)).data();
}

TfrmClientUploadRobotResults::TfrmClientUploadRobotResults(QWidget *AParent) : TfrmClientBase(AParent)
{
    setObjectName(QStringLiteral("frmClientUploadRobotResults"));
    resize(611, 421);

    actnSelect = new QAction(this);
    actnSelect->setObjectName(QStringLiteral("actnSelect"));
    actnUpload = new QAction(this);
    actnUpload->setObjectName(QStringLiteral("actnUpload"));
    connect(actnSelect, &QAction::triggered, this, [this] { RunGuarded([this] { actnSelectExecute(); }); });
    connect(actnUpload, &QAction::triggered, this, [this] { RunGuarded([this] { actnUploadExecute(); }); });

    lgRobotFile = new QGroupBox(this);
    lgRobotFile->setObjectName(QStringLiteral("lgRobotFile"));
    lblRobotFile = new QLabel(lgRobotFile);
    lblRobotFile->setObjectName(QStringLiteral("lblRobotFile"));
    edtRobotFile = new QLineEdit(lgRobotFile);
    edtRobotFile->setObjectName(QStringLiteral("edtRobotFile"));
    edtRobotFile->setMinimumWidth(150);
    lblRobotFile->setBuddy(edtRobotFile);
    btnSelect = new QPushButton(lgRobotFile);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setFixedSize(75, 25);
    btnUpload = new QPushButton(lgRobotFile);
    btnUpload->setObjectName(QStringLiteral("btnUpload"));
    btnUpload->setFixedSize(75, 25);
    auto *row = new QHBoxLayout(lgRobotFile);
    row->addWidget(lblRobotFile);
    row->addWidget(edtRobotFile, 1);
    row->addWidget(btnSelect);
    row->addWidget(btnUpload);

    meResults = new QPlainTextEdit(this);
    meResults->setObjectName(QStringLiteral("meResults"));
    meResults->setReadOnly(true);
    meResults->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Kept as designed, hidden and never filled.
    grdResults = new QTableView(this);
    grdResults->setObjectName(QStringLiteral("grdResults"));
    grdResults->setModel(new QStandardItemModel(0, 2, grdResults));
    grdResults->hideColumn(0);
    grdResults->hide();

    auto *lcMain = new QVBoxLayout(this);
    lcMain->setObjectName(QStringLiteral("lcMain"));
    lcMain->addWidget(lgRobotFile);
    lcMain->addWidget(meResults, 1);
    lcMain->addWidget(grdResults);

    BindButton(btnSelect, actnSelect);
    BindButton(btnUpload, actnUpload);
    connect(edtRobotFile, &QLineEdit::textChanged, this, &TfrmClientUploadRobotResults::alBaseUpdate);

    RetranslateUi();
    AfterConstruction();
    alBaseUpdate();
}

TfrmClientUploadRobotResults::~TfrmClientUploadRobotResults()
{
    if (!FUploading)
        return;
    try {
        if (FBusyManager)
            FBusyManager->SetOnCancel(nullptr);
        FUpload.Abort();
    } catch (...) {
        qWarning("Ending the upload: %s", qUtf8Printable(ExceptionMessage(std::current_exception())));
    }
}

void TfrmClientUploadRobotResults::AfterConstruction()
{
    if (const std::optional<QString> folder = TProgramSettings::RobotFileDir())
        edtRobotFile->setText(*folder);
}

void TfrmClientUploadRobotResults::RetranslateUi()
{
    lgRobotFile->setTitle(Translate("Please select a file to upload"));
    lblRobotFile->setText(Translate("Robot file:"));
    actnSelect->setText(Translate("Select"));
    actnUpload->setText(Translate("Upload"));
    auto *model = static_cast<QStandardItemModel *>(grdResults->model());
    model->setHorizontalHeaderLabels({Translate("Type"), Translate("Description")});
    if (FUploading)
        SetBusyText(Translate("Uploading robot file"));
}

void TfrmClientUploadRobotResults::showEvent(QShowEvent *AEvent)
{
    TfrmClientBase::showEvent(AEvent);
    alBaseUpdate();
}

void TfrmClientUploadRobotResults::changeEvent(QEvent *AEvent)
{
    TfrmClientBase::changeEvent(AEvent);
    // The file may have come or gone while the user was in another window.
    if (AEvent->type() == QEvent::ActivationChange)
        alBaseUpdate();
}

void TfrmClientUploadRobotResults::alBaseUpdate()
{
    actnUpload->setEnabled(QFileInfo(edtRobotFile->text()).isFile());
}

void TfrmClientUploadRobotResults::actnSelectExecute()
{
    const QString chosen = GetOpenFileName(this, {QString(), edtRobotFile->text()});
    if (!chosen.isEmpty())
        edtRobotFile->setText(QDir::toNativeSeparators(chosen));
}

void TfrmClientUploadRobotResults::SaveRobotFileDir(const QString &AFolder)
{
    TProgramSettings::SetRobotFileDir(AFolder);
}

void TfrmClientUploadRobotResults::actnUploadExecute()
{
    const QString fileName = edtRobotFile->text();
    const QFileInfo info(fileName);
    if (FUploading || !info.isFile())
        return;
    QString folder = QDir::toNativeSeparators(info.absolutePath());
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    SaveRobotFileDir(folder);

    FUploading = true;
    SetFormIsBusy(true);
    SetBusyText(Translate("Uploading robot file"));
    try {
        // The file is read while it is sent and its Base64 text made a block at a time, so
        // neither lies in memory whole.
        auto content = std::make_unique<TSerializableStream>();
        QString reason;
        if (!content->SetFile(fileName, reason)) {
            EndUpload();
            ShowMessageDialog(Translate("Upload robot file"),
                              Translate("The file \"%1\" cannot be read: %2")
                                  .arg(QDir::toNativeSeparators(info.absoluteFilePath()), reason),
                              mtError, {mbOK}, mbOK);
            return;
        }
        TBodyPieces body = JsonBodyPieces(RobotResultUpload(info.fileName(), std::move(content)).get());
        // The progress counts the file's bytes, not those of its Base64 text.
        const TBodyPieces sentBody = body;
        const qint64 fileSize = body.Base64SourceCount(body.Size());

        const auto rest = RestActionManager();
        FBusyManager = BusyManager();
        const QPointer<TfrmClientUploadRobotResults> self(this);
        FBusyManager->SetOnCancel([self](QObject *) {
            // From the event loop: the indicator whose button was pressed goes with the transfer.
            QMetaObject::invokeMethod(
                qApp,
                [self] {
                    if (self)
                        RunGuarded([&self] { self->CancelUpload(); });
                },
                Qt::QueuedConnection);
        });
        // The first show lays the indicator out with its bar and its Cancel; the request's own
        // show clears texts and bar, so they are set once more after it.
        FBusyManager->ShowBusy(BusyText(), ProgressText(fileSize, fileSize), ProgressSteps, nullptr);
        TRestAction *action = rest->CreateRestAction();
        action->SetCaller(this)
            ->SetRestURI(QStringLiteral("/vms"))
            ->SetContentPieces(std::move(body))
            ->SetSendProgressProc([this, sentBody](qint64 ASentCount, qint64) { UploadProgress(sentBody, ASentCount); })
            ->SetBusyManager(FBusyManager);
        FBusyManager->ShowBusy(BusyText(), ProgressText(0, fileSize), ProgressSteps, nullptr);
        const TRestActionHandle upload =
            action->PostASync([this](const IRestResultPtr &ARestResult) { UploadReplyReceived(ARestResult); });
        // A request that could not start has ended already.
        if (FUploading)
            FUpload = upload;
    } catch (...) {
        if (FBusyManager)
            FBusyManager->HideBusy();
        EndUpload();
        throw;
    }
}

void TfrmClientUploadRobotResults::UploadProgress(const TBodyPieces &ABody, qint64 ASentCount)
{
    if (!FBusyManager || FWaitingForVerdict)
        return;
    const qint64 total = ABody.Size();
    if (ASentCount >= total) {
        // The server has the whole file: a cancel now would no longer keep it from being
        // imported, so only its reply tells the user how the upload went.
        FWaitingForVerdict = true;
        FBusyManager->SetOnCancel(nullptr);
        FBusyManager->UpdateBusy(BusyText(), Translate("Waiting for the server's verdict..."), ProgressSteps);
        return;
    }
    const qint64 fileSize = ABody.Base64SourceCount(total);
    const qint64 fileSent = ABody.Base64SourceCount(ASentCount);
    const int position = fileSize > 0 ? int(fileSent * ProgressSteps / fileSize) : 0;
    FBusyManager->UpdateBusy(BusyText(), ProgressText(fileSent, fileSize), position);
}

void TfrmClientUploadRobotResults::CancelUpload()
{
    if (!FUploading || FWaitingForVerdict)
        return;
    const std::shared_ptr<IBusyManager> busy = FBusyManager;
    FUpload.Abort();
    EndUpload();
    // The transfer reports its end from the event loop; the indicator goes now.
    if (busy)
        busy->HideBusy();
    ShowMessageDialog(Translate("Upload robot file"), Translate("The upload was cancelled."), mtInformation, {mbOK},
                      mbOK);
}

void TfrmClientUploadRobotResults::SetFormIsBusy(bool Value)
{
    TfrmClientBase::SetFormIsBusy(Value);
    // The busy window lies over the middle of the page, where the page's bar would run: two busy
    // displays drawn into each other. The page stays covered all the same.
    pbProgressOverall->setEnabled(false);
    pbProgressOverall->setVisible(!Value);
}

void TfrmClientUploadRobotResults::EndUpload()
{
    if (FBusyManager)
        FBusyManager->SetOnCancel(nullptr);
    FBusyManager.reset();
    FUpload = nullptr;
    FUploading = false;
    FWaitingForVerdict = false;
    SetFormIsBusy(false);
    alBaseUpdate();
}

void TfrmClientUploadRobotResults::UploadReplyReceived(const IRestResultPtr &ARestResult)
{
    EndUpload();
    const QString caption = Translate("Upload robot file");
    const auto answer = ReadValidateAnswer<TResultFile>(ARestResult->GetContent());
    if (!answer) {
        meResults->clear();
        // A failed reply goes on to the REST layer's server-error handling, which tells the user
        // of a refused right (403) and of no answer at all (0) and of nothing else: any other
        // failure of the upload is told here, so the user never takes it for a finished upload.
        const int status = ARestResult->GetHTTPStatus();
        if (ARestResult->GetSuccessful())
            ShowMessageDialog(caption, Translate("The server's answer could not be read."), mtError, {mbOK}, mbOK);
        else if (status != 0 && status != 403)
            ShowMessageDialog(caption,
                              Translate("The upload failed: the server answered %1 %2.")
                                  .arg(status)
                                  .arg(ARestResult->GetHTTPStatusMsg()),
                              mtError, {mbOK}, mbOK);
        return;
    }
    const QPointer<TfrmClientUploadRobotResults> self(this);
    const QString message = answer->Message();
    if (TQORValidateResult{answer->Kind(), message}.IsOk()) {
        if (answer->Kind() == vrkWarning)
            ShowMessageDialog(caption,
                              message.size() <= MaxWarningLength ? message : Translate("Check the log for warnings"),
                              mtWarning, {mbOK}, mbOK);
        else
            ShowMessageDialog(caption, Translate("Done"), mtInformation, {mbOK}, mbOK);
        if (answer->Data() && answer->Data()->MPRID().HasValue())
            TfrmEditRackNumbers::Execute(answer->Data()->MPRID().Value());
    } else
        ShowMessageDialog(caption, Translate("Failed"), mtError, {mbOK}, mbOK);
    // The dialogs ran event loops of their own, in which the form may have gone.
    if (!self)
        return;
    QString lines = message;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    meResults->setPlainText(lines);
}

void RegisterUploadFormClasses(TFormClassRegistry &ARegistry)
{
    RegisterFormClass<TfrmClientUploadRobotResults>(ARegistry);
}

void UnRegisterUploadFormClasses(TFormClassRegistry &ARegistry)
{
    UnRegisterFormClass<TfrmClientUploadRobotResults>(ARegistry);
}
