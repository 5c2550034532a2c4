/*
 * Tests the robot-result upload form from the body it builds to what the user finally sees. The
 * fixture writes files into the temporary folder Dir, answers POSTs on VmsPath through Server, and
 * drives the form with the Upload helper, which waits until Uploading() turns false. The first
 * test checks that the body built in memory or from a file is byte for byte the serialiser's JSON
 * of a TQORRestValidate<TResultFile> wrapper. The other tests cover the busy indicator's progress,
 * how the reply's Kind chooses the dialog and fills the result memo, failed and unreadable
 * replies, and unreadable files. They also cover Cancel before and after the last byte, a reply
 * that comes after the form is gone, and the remembered folder.
 */
#include "fClient.Upload.RobotResults.h"

#include "RobotUploadFixture.h"
#include "Shared.FormClassRegistry.h"
#include "cxvelPanel.h"
#include "uQOR.Global.h"
#include "uRestObjects.ResultFile.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace {

// The one route every upload goes to: AnswerUploads registers replies on it and RequestsTo reads
// the recorded uploads back from it.
const QString VmsPath = u"/restapi/V1/vms"_s;

// Builds a verdict reply whose members keep their insertion order, because ordered_json does not
// sort keys. Kind carries the verdict and Message its text. For example, Answer(vrkOK, "Stored.",
// 42) gives Data {ClassName, ResultType 4, MPRID 42} after Code, Message and Kind.
QByteArray Answer(int AKind, const QString &AMessage, qint64 AMPRID = 0)
{
    nlohmann::ordered_json json{{"ClassName", "TQORRestValidate<uRestObjects.ResultFile.TResultFile>"},
                                {"Data", {{"ClassName", "TResultFile"}, {"ResultType", 4}}},
                                {"Code", 0},
                                {"Message", AMessage.toStdString()},
                                {"Kind", AKind}};
    // A zero MPRID leaves the member out entirely rather than sending 0. In the verdict test only
    // the cases with 42 and an OK or warning verdict produce the "editor: 42" event.
    if (AMPRID)
        json["Data"]["MPRID"] = AMPRID;
    return QByteArray::fromStdString(json.dump());
}

// Returns ASize bytes, each drawn from 0..255, so the Base64 text meets every byte value. A size
// of 0 gives an empty array.
QByteArray RandomBytes(qsizetype ASize)
{
    // The array is left unfilled because the loop below overwrites every byte.
    QByteArray bytes(ASize, Qt::Uninitialized);
    for (qsizetype i = 0; i < ASize; ++i)
        bytes[i] = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// Adds file writing and an upload helper to RobotUploadFixture, which provides Dir, Server,
// Messages, Events, Busy() and the wait helpers used below.
class UploadRobotResultsTest : public RobotUploadFixture
{
protected:
    // Writes AContent to a file named AName in Dir and returns its full path. A failed open or
    // short write only marks the test as failed, and the path is still returned.
    QString WriteFile(const QString &AName, const QByteArray &AContent)
    {
        const QString path = Dir.filePath(AName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(AContent) == AContent.size());
        return path;
    }
    // Every upload test registers its reply here, before the upload it belongs to.
    void AnswerUploads(const TStandinHttpServer::TReply &AReply) { Server.On(u"POST"_s, VmsPath, AReply); }
    // Names the file, presses Upload and waits until the form is idle again.
    static void Upload(TfrmClientUploadRobotResults &AForm, const QString &AFileName)
    {
        AForm.edtRobotFile->setText(AFileName);
        QTest::mouseClick(AForm.btnUpload, Qt::LeftButton);
        // The wait gives up after 10 s. A timeout only records a failure, so the assertions that
        // follow then run against a form still uploading.
        EXPECT_TRUE(QTest::qWaitFor([&AForm] { return !AForm.Uploading(); }, 10000));
    }
};

} // namespace

// Sizes sit around multiples of 57 because 57 bytes encode to exactly 76 Base64 characters, one
// full line. So 56/57/58 and 113/114/115 straddle the first and second line ends, and 0..3 cover
// the padding. Each size is tried with compact and indented JSON and with a plain name and one
// holding an umlaut, quotes and a backslash, so escaping must match too.
TEST(UploadBody, IsTheSerialisersTextOfTheWrapperForAnyContentInMemoryOrInAFile)
{
    // The data and REST object classes are registered before the reference text is made with the
    // serialiser.
    RegisterDataClasses();
    RegisterRestObjectClasses();
    // The reference text is a wrapper holding a TResultFile with ResultType 4, the name, and the
    // content in a TSerializableStream, serialised to UTF-8 JSON. Only SerializeCompactJson
    // changes between passes, because both ToJson flags stay fixed.
    const auto serialised = [](const QString &AName, const QByteArray &AContent) {
        TQORRestValidate<TResultFile> wrapper;
        wrapper.SetData(std::make_unique<TResultFile>());
        TResultFile *resultFile = wrapper.Data();
        resultFile->ResultType() = 4;
        resultFile->Filename() = AName;
        auto stream = std::make_unique<TSerializableStream>();
        stream->Write(AContent);
        resultFile->SetFileContent(std::move(stream));
        return Serialize::ToJson(&wrapper, true, false).toUtf8();
    };
    const QString names[] = {u"robot.dat"_s, u"Rück \"melk\" \\ 1.csv"_s};
    for (const bool compact : {true, false}) {
        // The options are reset before each pass sets the compact flag, so nothing from the other
        // pass carries over.
        ResetSerializeOptions();
        SerializeCompactJson = compact;
        for (const QString &name : names)
            for (const qsizetype size : {0, 1, 2, 3, 56, 57, 58, 113, 114, 115, 1000}) {
                const QByteArray content = RandomBytes(size);
                EXPECT_EQ(RobotResultUploadBody(name, content), serialised(name, content))
                    << "size " << size << ", compact " << compact;
            }
    }
    // Reset again so the file-based checks below and later tests run with the default options.
    ResetSerializeOptions();
    // From a file, whose text is made a block of 1024 lines at a time while it is read: the
    // lines run on across the blocks, and only the size given is sent of a file that grew.
    QTemporaryDir dir;
    // 57 * 1024 = 58368 bytes, which encode to exactly 1024 lines of 76 characters: one block.
    // Sizes block - 1, block and 2 * block + 5 end a block one byte short, exactly on it, and five
    // bytes into a third block.
    const qsizetype block = 57 * 1024;
    for (const qsizetype size : {block - 1, block, 2 * block + 5}) {
        const QByteArray content = RandomBytes(size);
        auto file = std::make_shared<TBodyFile>();
        file->File.setFileName(dir.filePath(u"big.dat"_s));
        ASSERT_TRUE(file->File.open(QIODevice::ReadWrite | QIODevice::Truncate));
        // The file holds the content plus five extra bytes, but the pieces are made for size bytes
        // only. The expected text is serialised from the content alone, so any of the extra bytes
        // in the output fails the comparison.
        file->File.write(content + "grown");
        const TBodyPieces pieces = RobotResultUploadPieces(u"big.dat"_s, file, size);
        const QByteArray expected = serialised(u"big.dat"_s, content);
        // The pieces' reported size must equal the length of the text they produce, checked here
        // before TvmBodyStream reads them all back for the byte comparison.
        EXPECT_EQ(pieces.Size(), expected.size()) << "size " << size;
        EXPECT_TRUE(TvmBodyStream(pieces).data() == expected) << "size " << size;
    }
}

TEST_F(UploadRobotResultsTest, UploadsARealFileThatTheServerReadsBackWhileTheIndicatorShowsTheBytesSent)
{
    // The empty message with vrkOK is the plain success reply, which the test expects to end in
    // the single "Done" message.
    AnswerUploads(TStandinHttpServer::Json(200, Answer(vrkOK, QString())));
    // 300 KiB = 307200 bytes, which Base64 makes into 409600 characters: 5389 full lines of 76 and
    // a last line of 36.
    const QByteArray content = RandomBytes(300 * 1024);
    const QString path = WriteFile(u"robot-2024.dat"_s, content);
    TfrmClientUploadRobotResults form;
    Upload(form, path);

    const auto uploads = RequestsTo(u"POST"_s, VmsPath);
    ASSERT_EQ(uploads.size(), 1);
    // The recorded upload must carry no Content-Type header at all.
    EXPECT_FALSE(uploads[0].HasHeader(u"Content-Type"_s));
    // The member names are collected in document order, so the comparisons below fix the order of
    // the body's members, not just their presence. FileContent comes before FileName inside Data.
    const auto body = nlohmann::ordered_json::parse(uploads[0].Body.toStdString());
    std::vector<std::string> members, dataMembers;
    for (const auto &member : body.items())
        members.push_back(member.key());
    for (const auto &member : body["Data"].items())
        dataMembers.push_back(member.key());
    EXPECT_EQ(members, (std::vector<std::string>{"ClassName", "Data", "Code", "Message", "Kind"}));
    EXPECT_EQ(dataMembers, (std::vector<std::string>{"ClassName", "ResultType", "FileContent", "FileName"}));
    EXPECT_EQ(body["ClassName"], "TQORRestValidate<uRestObjects.ResultFile.TResultFile>");
    EXPECT_EQ(body["Data"]["ResultType"], 4);
    EXPECT_EQ(body["Data"]["FileName"], "robot-2024.dat");
    const QByteArray base64 = QByteArray::fromStdString(body["Data"]["FileContent"].get<std::string>());
    const QList<QByteArray> lines = base64.split('\n');
    // split('\n') leaves each '\r' in place, so every line but the last must be 76 characters plus
    // '\r'. This shows the text is cut into CRLF-ended lines of 76.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        ASSERT_TRUE(lines[i].size() == 77 && lines[i].endsWith('\r')) << "line " << i;
    EXPECT_LE(lines.last().size(), 76);
    // With every CRLF removed, the decoded text must give back exactly the bytes of the file.
    EXPECT_EQ(QByteArray::fromBase64(QByteArray(base64).replace("\r\n", "")), content);

    EXPECT_EQ(MessageTexts(), QStringList{u"Done"_s});
    // A finished upload stores the file's folder, with a trailing slash, as RobotFileDir in the
    // user-scope native settings. The later folder test relies on this.
    EXPECT_EQ(QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Tallyhaul"_s, u"Tallyhaul"_s)
                  .value(u"RobotFileDir"_s)
                  .toString(),
              Dir.path() + u'/');
    // The bar fills in steps up to its end while the body goes out, counting the file's bytes,
    // not those of its Base64 text; after the last byte the verdict is awaited; the indicator goes.
    const QString total = u" / "_s + QLocale().toString(300.0, 'f', 1) + u" KiB"_s;
    QList<int> positions;
    QStringList texts;
    // Each "update" call to the busy indicator contributes one bar position and one second-line
    // text. Every one of them must carry "Uploading robot file" as the first line.
    for (const auto &call : Busy().Calls)
        if (call.Kind == u"update") {
            positions.append(call.Value);
            texts.append(call.Message2);
            EXPECT_EQ(call.Message1, u"Uploading robot file"_s);
        }
    // At least two updates are required, and positions must never go down and must end at
    // ProgressSteps.
    ASSERT_GE(positions.size(), 2);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(positions.last(), TfrmClientUploadRobotResults::ProgressSteps);
    // The final update swaps the byte count for the waiting text, so every text before it must end
    // in the file's total.
    EXPECT_EQ(texts.takeLast(), u"Waiting for the server's verdict..."_s);
    for (const QString &text : texts)
        EXPECT_TRUE(text.endsWith(total)) << text.toStdString();
    // The indicator's last call is a hide, its window is gone, its abort handler is cleared and
    // the form is no longer busy.
    EXPECT_EQ(Busy().Calls.last().Kind, u"hide"_s);
    EXPECT_EQ(Busy().Busy().Form(), nullptr);
    EXPECT_FALSE(Busy().Busy().OnAbort());
    EXPECT_FALSE(form.FormIsBusy());
}

TEST_F(UploadRobotResultsTest, TheVerdictDecidesTheMessageTheEditorAndTheResultBox)
{
    // The caption and result texts are translated so the cases can show that the form passes its
    // own texts through the dictionary but shows the server's message untranslated.
    LoadDictionary({{u"Upload robot file"_s, u"Roboterdatei hochladen"_s},
                    {u"Done"_s, u"Fertig"_s},
                    {u"Failed"_s, u"Fehlgeschlagen"_s},
                    {u"Check the log for warnings"_s, u"Siehe Protokoll"_s}});
    // 200 and 201 characters sit on each side of the length at which a warning stops being shown
    // in the dialog and the "Check the log" text is shown instead.
    const QString warning200 = QString(200, u'w');
    const QString warning201 = QString(201, u'w');
    // One verdict: the reply's Kind, Message and MPRID, and what must follow: the dialog type, the
    // events the user meets and the text left in the result memo.
    struct Case
    {
        const char *Name;
        int Kind;
        QString Message;
        qint64 MPRID;
        TMsgDlgType Type;
        QStringList Events; // what the user meets, in order
        QString Box;
    };
    // vrkOK gives mtInformation and vrkWarning gives mtWarning. Confirm, question, error and the
    // unknown kind 9 all give mtError with "Failed". The memo always gets the server's message,
    // with the CRLF case reading back with LF only.
    const Case cases[] = {
        {"ok", vrkOK, u"Stored."_s, 0, mtInformation, {u"message: Fertig"_s}, u"Stored."_s},
        {"ok with a recording",
         vrkOK,
         u"Stored."_s,
         42,
         mtInformation,
         {u"message: Fertig"_s, u"editor: 42"_s},
         u"Stored."_s},
        {"warning of 200 characters",
         vrkWarning,
         warning200,
         42,
         mtWarning,
         {u"message: "_s + warning200, u"editor: 42"_s},
         warning200},
        {"warning of 201 characters",
         vrkWarning,
         warning201,
         0,
         mtWarning,
         {u"message: Siehe Protokoll"_s},
         warning201},
        {"confirmation", vrkConfirm, u"Sure?"_s, 42, mtError, {u"message: Fehlgeschlagen"_s}, u"Sure?"_s},
        {"question", vrkQuestion, u"Which?"_s, 42, mtError, {u"message: Fehlgeschlagen"_s}, u"Which?"_s},
        {"error with lines",
         vrkError,
         u"Line 1\r\nLine 2"_s,
         42,
         mtError,
         {u"message: Fehlgeschlagen"_s},
         u"Line 1\nLine 2"_s},
        {"a kind beyond the known ones", 9, u"?"_s, 42, mtError, {u"message: Fehlgeschlagen"_s}, u"?"_s},
    };
    // Any request for rack numbers made during the cases is answered with an empty list.
    Server.On(u"GET"_s, u"/restapi/V1/mpr/racknumbers"_s, TStandinHttpServer::Json(200, "[]"));
    const QString path = WriteFile(u"robot.dat"_s, "milk");
    TfrmClientUploadRobotResults form;
    // One form serves every case, so each case also shows the form is ready again after the one
    // before it. Messages and Events are cleared per case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        AnswerUploads(TStandinHttpServer::Json(200, Answer(c.Kind, c.Message, c.MPRID)));
        Messages.clear();
        Events.clear();
        Upload(form, path);
        EXPECT_EQ(Events, c.Events);
        ASSERT_FALSE(Messages.isEmpty());
        EXPECT_EQ(Messages[0].Caption, u"Roboterdatei hochladen"_s);
        EXPECT_EQ(Messages[0].DlgType, c.Type);
        EXPECT_EQ(Messages[0].Buttons, QList<TMsgDlgBtn>{mbOK});
        EXPECT_EQ(form.meResults->toPlainText(), c.Box);
        // The upload action must be enabled again after each verdict, whatever its kind.
        EXPECT_TRUE(form.actnUpload->isEnabled());
    }
}

// Unreadable 200 replies give one "could not be read" message. A 502 gives a message and reaches
// the server-error list, and a 500 gives a message only. A 403 and a dropped connection reach only
// the server-error list, the latter as status 0. In every case the memo is emptied and the form
// ends idle.
TEST_F(UploadRobotResultsTest, AReplyWithoutAVerdictShowsNoneAndAFailedOneIsToldOnce)
{
    struct Case
    {
        const char *Name;
        TStandinHttpServer::TReply Reply;
        QStringList Messages;
        QList<int> ServerErrors;
    };
    const QString unreadable = u"The server's answer could not be read."_s;
    // The dropped case sends an otherwise valid OK verdict with an MPRID, yet the expected outcome
    // is only a 0 in ServerErrors and no message.
    TStandinHttpServer::TReply dropped = TStandinHttpServer::Json(200, Answer(vrkOK, QString(), 42));
    dropped.DropConnection = true;
    const Case cases[] = {
        {"empty", TStandinHttpServer::Json(200, ""), {unreadable}, {}},
        {"not JSON", TStandinHttpServer::Text(200, "Stored"), {unreadable}, {}},
        {"a proxy's page", TStandinHttpServer::Text(200, "<html><body>Welcome</body></html>"), {unreadable}, {}},
        {"another object", TStandinHttpServer::Json(200, R"({"error":"busy"})"), {unreadable}, {}},
        {"a gateway's error page",
         TStandinHttpServer::Text(502, "<html>Bad Gateway</html>"),
         {u"The upload failed: the server answered 502 Bad Gateway."_s},
         {502}},
        {"a server's failure",
         TStandinHttpServer::Text(500, "Internal error"),
         {u"The upload failed: the server answered 500 Internal Server Error."_s},
         {}},
        {"a refused right", TStandinHttpServer::Text(403, "Forbidden"), {}, {403}},
        {"a dropped connection", dropped, {}, {0}},
    };
    const QString path = WriteFile(u"robot.dat"_s, "milk");
    TfrmClientUploadRobotResults form;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        AnswerUploads(c.Reply);
        Messages.clear();
        Events.clear();
        // Not clear(): Qt compares a cleared list that kept its buffer with an empty one by
        // memcmp on a null pointer, which the sanitizer refuses.
        ServerErrors = {};
        // The old text is set so each case proves the memo is emptied whatever the reply was.
        form.meResults->setPlainText(u"The verdict before"_s);
        Upload(form, path);
        // The lists are compared only after the fixture reports idle.
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(MessageTexts(), c.Messages);
        EXPECT_EQ(ServerErrors, c.ServerErrors);
        EXPECT_TRUE(form.meResults->toPlainText().isEmpty());
        EXPECT_FALSE(form.FormIsBusy());
    }
}

TEST_F(UploadRobotResultsTest, AFileThatCannotBeReadIsNamedWithTheReasonAndNothingIsSent)
{
    // Its size reads 0 and reading it fails: any process, root too, meets a read error.
    const QString path = u"/proc/self/mem"_s;
    TfrmClientUploadRobotResults form;
    form.edtRobotFile->setText(path);
    ASSERT_TRUE(form.actnUpload->isEnabled());
    // The action is triggered directly after checking it is enabled, so the failure comes from
    // reading the file and not from a disabled button.
    form.actnUpload->trigger();

    // Exactly one error message must appear, naming the path in quotes and giving the system's
    // reason text. No busy-indicator call and no request may follow.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0].DlgType, mtError);
    EXPECT_TRUE(Messages[0].Text.contains(u"\"/proc/self/mem\""_s)) << Messages[0].Text.toStdString();
    EXPECT_TRUE(Messages[0].Text.contains(u"Input/output error"_s)) << Messages[0].Text.toStdString();
    EXPECT_FALSE(form.Uploading());
    EXPECT_FALSE(form.FormIsBusy());
    EXPECT_TRUE(Busy().Calls.isEmpty());
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(Server.Requests().isEmpty());
}

TEST_F(UploadRobotResultsTest, CancelEndsTheTransferAndLeavesTheFormIdle)
{
    // Hold keeps the reply back until ReleaseHeld, so the transfer cannot finish before Cancel is
    // pressed.
    TStandinHttpServer::TReply held = TStandinHttpServer::Json(200, Answer(vrkOK, u"Stored."_s, 42));
    held.Hold = true;
    AnswerUploads(held);
    // Cancel is pressed before the event loop runs again: the transfer waits on the main thread
    // at its first progress, long before its last byte.
    const QString path = WriteFile(u"robot.dat"_s, QByteArray(2 * 1024 * 1024, 'r'));
    TfrmClientUploadRobotResults form;
    form.edtRobotFile->setText(path);
    QTest::mouseClick(form.btnUpload, Qt::LeftButton);
    ASSERT_TRUE(form.Uploading());
    ASSERT_NE(Busy().Busy().Form(), nullptr);
    // The Cancel button belongs to the busy window the indicator shows, not to the upload form.
    QPushButton *cancel = Busy().Busy().Form()->btnCancel;
    ASSERT_TRUE(cancel->isVisibleTo(Busy().Busy().Form()));
    EXPECT_EQ(cancel->text(), u"Cancel"_s);

    QTest::mouseClick(cancel, Qt::LeftButton);
    // The cancel must end the upload within 10 s, leave one "cancelled" message and leave the busy
    // window removed with its abort handler cleared.
    ASSERT_TRUE(QTest::qWaitFor([&form] { return !form.Uploading(); }, 10000));
    EXPECT_EQ(MessageTexts(), QStringList{u"The upload was cancelled."_s});
    EXPECT_FALSE(form.FormIsBusy());
    EXPECT_EQ(Busy().Busy().Form(), nullptr);
    EXPECT_FALSE(Busy().Busy().OnAbort());
    // The connection is back in the pool at once, and the reply let go later reaches nobody.
    ASSERT_TRUE(WaitIdle());
    // The held reply is released only after the cancel. The short wait gives it time to arrive,
    // and it must add no event and no server error.
    Server.ReleaseHeld();
    QTest::qWait(50);
    EXPECT_EQ(Events, QStringList{u"message: The upload was cancelled."_s});
    EXPECT_TRUE(ServerErrors.isEmpty());
    EXPECT_TRUE(form.actnUpload->isEnabled());
}

// With a slow verdict the user may press Cancel once the bar is full: the server has the file
// and will import it, so from the last byte on Cancel is disabled, the busy window says what is
// awaited, a cancel on its way changes nothing, and the reply decides what the user is told.
// Meanwhile the page stays covered, and the busy window alone shows the upload's progress.
TEST_F(UploadRobotResultsTest, OnceTheWholeFileIsSentTheVerdictIsAwaitedAndNoCancelStopsIt)
{
    // Both the waiting text and the Cancel caption are translated to show that the busy window's
    // texts go through the dictionary.
    LoadDictionary({{u"Waiting for the server's verdict..."_s, u"Warten auf das Urteil des Servers..."_s},
                    {u"Cancel"_s, u"Abbrechen"_s},
                    {u"Done"_s, u"Fertig"_s}});
    // The held OK verdict has no MPRID, so releasing it should bring only the "Fertig" message and
    // the memo text.
    TStandinHttpServer::TReply held = TStandinHttpServer::Json(200, Answer(vrkOK, u"Stored."_s));
    held.Hold = true;
    AnswerUploads(held);
    const QString path = WriteFile(u"robot.dat"_s, RandomBytes(200 * 1024));
    TfrmClientUploadRobotResults form;
    form.edtRobotFile->setText(path);
    QTest::mouseClick(form.btnUpload, Qt::LeftButton);
    TfrmRestBusy *window = Busy().Busy().Form();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->btnCancel->text(), u"Abbrechen"_s);
    EXPECT_TRUE(window->btnCancel->isEnabled());
    // While the upload runs, pnlBusy covers the page and the form's own progress bar is hidden and
    // disabled.
    EXPECT_TRUE(form.pnlBusy->isVisibleTo(&form));
    EXPECT_FALSE(form.pbProgressOverall->isVisibleTo(form.pnlBusy));
    EXPECT_FALSE(form.pbProgressOverall->isEnabled());

    const QString waiting = u"Warten auf das Urteil des Servers..."_s;
    // The waiting text appears only once the last byte is sent. The test also waits until the
    // server has recorded the request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->lblMessage2->text() == waiting; }));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Server.Requests().isEmpty(); }, 10000));
    EXPECT_TRUE(window->btnCancel->isVisibleTo(window));
    // From then on Cancel stays visible but disabled, and the bar is full.
    EXPECT_FALSE(window->btnCancel->isEnabled());
    EXPECT_EQ(window->pbProgress->value(), window->pbProgress->maximum());
    // The label is wide enough for its text and stays inside the window's margin.
    EXPECT_GE(window->lblMessage2->width(), window->lblMessage2->sizeHint().width());
    EXPECT_LE(window->lblMessage2->geometry().right(), window->width() - TfrmRestBusy::Margin);

    // Neither the disabled button's click nor a direct CancelUpload call changes anything: the
    // upload goes on, the same busy window stays and no message is shown.
    QTest::mouseClick(window->btnCancel, Qt::LeftButton);
    form.CancelUpload();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.Uploading());
    EXPECT_EQ(Busy().Busy().Form(), window);
    EXPECT_TRUE(Messages.isEmpty());

    // Releasing the held reply lets the verdict alone decide the outcome: the "Fertig" message,
    // the server's text in the memo and the page uncovered.
    Server.ReleaseHeld();
    ASSERT_TRUE(QTest::qWaitFor([&form] { return !form.Uploading(); }, 10000));
    EXPECT_EQ(MessageTexts(), QStringList{u"Fertig"_s});
    EXPECT_EQ(form.meResults->toPlainText(), u"Stored."_s);
    EXPECT_FALSE(form.pnlBusy->isVisibleTo(&form));
}

// The form asks nothing of the busy indicator beyond its interface: any indicator gets the
// upload's Cancel, which calls the upload off, and loses it once the upload has ended.
TEST_F(UploadRobotResultsTest, AnyBusyIndicatorGetsTheUploadsCancelThroughItsInterface)
{
    // An indicator that shows nothing and only keeps the cancel handler it is given, so the test
    // can call it directly.
    class TPlainBusyManager : public TBaseBusyManager
    {
    public:
        void ShowBusy(const QString &, const QString &, int, const TNotifyEvent &) override {}
        void UpdateBusy(const QString &, const QString &, int) override {}
        void HideBusy() override {}
        void SetAviFilename(const QString &) override {}
        void SetOnCancel(const TNotifyEvent &AOnCancel) override { OnCancel = AOnCancel; }
        TNotifyEvent OnCancel;
    };
    // Registered as the IBusyManager singleton before the form is made. The dynamic_cast fails
    // loudly if BusyManager() returns anything else.
    ManagerContainer()->RegisterSingleton<TPlainBusyManager, IBusyManager>();
    auto &busy = dynamic_cast<TPlainBusyManager &>(*BusyManager());
    AnswerUploads(TStandinHttpServer::Json(200, Answer(vrkOK, u"Stored."_s)));
    const QString path = WriteFile(u"robot.dat"_s, QByteArray(2 * 1024 * 1024, 'r'));
    TfrmClientUploadRobotResults form;
    form.edtRobotFile->setText(path);
    QTest::mouseClick(form.btnUpload, Qt::LeftButton);
    ASSERT_TRUE(form.Uploading());
    // The form must hand its cancel handler to the indicator as soon as the upload starts.
    ASSERT_TRUE(busy.OnCancel);

    // Calling the handler with a null sender must end the upload with the cancel message.
    // Afterwards the form takes the handler back, leaving it empty.
    busy.OnCancel(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&form] { return !form.Uploading(); }, 10000));
    EXPECT_EQ(MessageTexts(), QStringList{u"The upload was cancelled."_s});
    EXPECT_FALSE(busy.OnCancel);
    ASSERT_TRUE(WaitIdle());
}

TEST_F(UploadRobotResultsTest, AReplyAfterTheFormIsGoneTouchesNothing)
{
    TStandinHttpServer::TReply held = TStandinHttpServer::Json(200, Answer(vrkOK, u"Stored."_s, 42));
    held.Hold = true;
    AnswerUploads(held);
    // A tiny file, so the request is complete on the server while its reply is held.
    const QString path = WriteFile(u"robot.dat"_s, "milk");
    auto form = std::make_unique<TfrmClientUploadRobotResults>();
    form->edtRobotFile->setText(path);
    form->actnUpload->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Server.Requests().isEmpty(); }, 10000));
    // The form is destroyed while its request waits for the reply. The reply released afterwards
    // must add no event or server error and leave no busy window.
    form.reset();
    Server.ReleaseHeld();
    ASSERT_TRUE(WaitIdle());
    QTest::qWait(20);
    EXPECT_TRUE(Events.isEmpty());
    EXPECT_TRUE(ServerErrors.isEmpty());
    EXPECT_EQ(Busy().Busy().Form(), nullptr);
    EXPECT_FALSE(Busy().Busy().OnAbort());
}

// The first form, destroyed at the end of its block, only uploads so its folder is stored for the
// next form.
TEST_F(UploadRobotResultsTest, TheNextFormStartsInTheFolderOfTheLastUploadAndUploadWaitsForAFile)
{
    AnswerUploads(TStandinHttpServer::Json(200, Answer(vrkOK, QString())));
    const QString path = WriteFile(u"robot.dat"_s, "milk");
    {
        TfrmClientUploadRobotResults form;
        Upload(form, path);
    }
    QList<TFileDialogRequest> asked;
    QString answer;
    // The dialog answerer records each request and returns answer. answer starts empty, which the
    // test uses as a cancelled dialog.
    SetFileDialogAnswerer([&](const TFileDialogRequest &ARequest) {
        asked.append(ARequest);
        return answer;
    });
    TfrmClientUploadRobotResults form;
    const QString folder = Dir.path() + u'/';
    // The new form opens on the stored folder. Upload stays disabled because a folder is not a
    // file to send.
    EXPECT_EQ(form.edtRobotFile->text(), folder);
    EXPECT_FALSE(form.actnUpload->isEnabled());
    EXPECT_FALSE(form.btnUpload->isEnabled());

    // Cancelled: nothing changes; chosen: the file is named and can go.
    QTest::mouseClick(form.btnSelect, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1);
    // The file dialog opens in that folder, and the cancelled choice leaves the text unchanged.
    EXPECT_EQ(asked[0].FileName, folder);
    EXPECT_EQ(form.edtRobotFile->text(), folder);
    answer = path;
    QTest::mouseClick(form.btnSelect, Qt::LeftButton);
    EXPECT_EQ(form.edtRobotFile->text(), path);
    EXPECT_TRUE(form.btnUpload->isEnabled());

    // The file vanishes: the next update disables Upload, and Upload sends nothing.
    QFile::remove(path);
    // alBaseUpdate recomputes the action's state, finding that the named file no longer exists.
    form.alBaseUpdate();
    EXPECT_FALSE(form.actnUpload->isEnabled());
    Server.ClearRequests();
    // The execute handler is called directly, past the disabled action, and still sends nothing.
    form.actnUploadExecute();
    EXPECT_FALSE(form.Uploading());
    EXPECT_TRUE(Server.Requests().isEmpty());
}

TEST_F(UploadRobotResultsTest, TheFormIsFoundByItsClassName)
{
    TFormClassRegistry registry;
    // Registering must make the form creatable by its class name, and unregistering must remove
    // that name again.
    RegisterUploadFormClasses(registry);
    std::unique_ptr<QWidget> form(registry.CreateForm(u"TfrmClientUploadRobotResults"_s));
    EXPECT_NE(qobject_cast<TfrmClientUploadRobotResults *>(form.get()), nullptr);
    UnRegisterUploadFormClasses(registry);
    EXPECT_FALSE(registry.IsRegistered(u"TfrmClientUploadRobotResults"_s));
}
