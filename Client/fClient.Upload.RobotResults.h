#pragma once

#include "RestServer.ActionManager.h"
#include "RestServer.RequestBody.h"
#include "fClient.Base.h"

#include <QByteArray>
#include <QString>

#include <memory>

class IBusyManager;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TFormClassRegistry;

// The body of an upload: the JSON text, in UTF-8, of a validation wrapper around a result file
// of type 4 named AFileName that holds the first ASize bytes of AFile (or AContent); the text
// Serialize::ToJson writes for it. The content's Base64 text is made while the body is read, so
// the file and its text never lie in memory whole (through the document model the file would
// lie there four times over).
TBodyPieces RobotResultUploadPieces(const QString &AFileName, const std::shared_ptr<TBodyFile> &AFile, qint64 ASize);
TBodyPieces RobotResultUploadPieces(const QString &AFileName, const QByteArray &AContent);
// The same body in memory whole.
QByteArray RobotResultUploadBody(const QString &AFileName, const QByteArray &AContent);

// The tab page on which the user picks a milking robot's result file and uploads it ("/vms"):
// the busy indicator shows the file's bytes sent and can cancel until the last one is sent, the
// server's verdict is shown and its message kept in the result box, and a recording the upload
// made opens in the rack editor. Main thread only.
class TfrmClientUploadRobotResults : public TfrmClientBase
{
    Q_OBJECT
public:
    // Steps of the busy indicator's bar for the whole body.
    static constexpr int ProgressSteps = 1000;

    explicit TfrmClientUploadRobotResults(QWidget *AParent = nullptr);
    // Ends an upload still under way; its reply then reaches nobody.
    ~TfrmClientUploadRobotResults() override;

    void actnSelectExecute();
    void actnUploadExecute();
    // Upload is enabled exactly when the named file exists.
    void alBaseUpdate();
    // Settings value "RobotFileDir": the folder of the last uploaded file.
    void SaveRobotFileDir(const QString &AFolder);

    // An upload is under way (from its start until its reply or its cancel).
    bool Uploading() const { return FUploading; }
    // The busy indicator's Cancel: the transfer ends at once, no reply is awaited, the form is
    // idle again and tells so. Once the last byte is sent it does nothing: the reply decides.
    void CancelUpload();
    // Busy with the busy indicator over the page, which shows the upload's progress and its
    // Cancel; the page's own bar does not run under it.
    void SetFormIsBusy(bool Value) override;

    QAction *actnSelect;
    QAction *actnUpload;
    QGroupBox *lgRobotFile;
    QLabel *lblRobotFile;
    QLineEdit *edtRobotFile;
    QPushButton *btnSelect;
    QPushButton *btnUpload;
    QPlainTextEdit *meResults;
    QTableView *grdResults;

protected:
    // Starts the file edit with the folder of the last upload.
    void AfterConstruction();
    void RetranslateUi() override;
    void showEvent(QShowEvent *AEvent) override;
    void changeEvent(QEvent *AEvent) override;

private:
    // Main thread; only while the form lives.
    void UploadReplyReceived(const IRestResultPtr &ARestResult);
    void UploadProgress(const TBodyPieces &ABody, qint64 ASentCount);
    // The form idle again: the indicator's Cancel no longer reaches it.
    void EndUpload();

    bool FUploading = false;
    // The last byte is sent; the server's reply is awaited and can no longer be cancelled.
    bool FWaitingForVerdict = false;
    TRestActionHandle FUpload;
    std::shared_ptr<IBusyManager> FBusyManager;
};

// Registers the client's form classes that menu actions name (TfrmClientUploadRobotResults);
// start-up calls it once, shutdown calls the other.
void RegisterUploadFormClasses(TFormClassRegistry &ARegistry);
void UnRegisterUploadFormClasses(TFormClassRegistry &ARegistry);
