#include "fClient.EditRackNumber.h"

#include "RobotUploadFixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {

const QString RacksPath = u"/restapi/V1/mpr/racknumbers"_s;

// Rack 1 carries an explicit null NewNR and rack 3 has no NewNR at all; both show as an empty New
// cell.
const QByteArray FourRacks = R"([
    {"CurrentNR": 1, "NewNR": null, "MPRID": 42, "Delete": false},
    {"CurrentNR": 2, "NewNR": 5, "MPRID": 42, "Delete": false},
    {"CurrentNR": 3, "MPRID": 42, "Delete": false},
    {"CurrentNR": 4, "NewNR": 9, "MPRID": 42, "Delete": false}])";

// The parsed list is owned by the returned pointer and handed whole to TdsRacksData::SetData.
std::unique_ptr<TObjectList<TRackData>> Racks(const QByteArray &AJson)
{
    return Deserialize::FromJSonList<TRackData>(QString::fromUtf8(AJson));
}

class EditRackNumbersTest : public RobotUploadFixture
{
protected:
    void SetUp() override
    {
        RobotUploadFixture::SetUp();
        Server.On(u"GET"_s, RacksPath, TStandinHttpServer::Json(200, FourRacks));
        // The Message text of this reply is what the dialog shows after a successful save.
        AnswerSaves(TStandinHttpServer::Json(200, R"({"Code":0,"Message":"4 racks stored","Kind":0})"));
    }
    // A later registration governs the requests that follow, so a test can swap the SetUp success
    // reply for a failure before it clicks Save.
    void AnswerSaves(const TStandinHttpServer::TReply &AReply) { Server.On(u"POST"_s, RacksPath, AReply); }

    // Shows an editor of recording 42 and waits until it holds ARows racks.
    std::unique_ptr<TfrmEditRackNumbers> ShowEditor(int ARows = 4)
    {
        auto editor = std::make_unique<TfrmEditRackNumbers>();
        editor->SetMPRID(42);
        editor->show();
        // The load is asynchronous, so this polls for up to 10 s; on timeout it records a failure
        // and still returns the editor.
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor->dsRacks()->rowCount() == ARows; }, 10000));
        return editor;
    }
    // Types into the New cell of a row as a user does: edit, select all, type, Enter.
    static void TypeNew(TfrmEditRackNumbers &AEditor, int ARow, const QString &AText)
    {
        QTableView *grid = AEditor.grdRacks;
        const QModelIndex index = grid->model()->index(ARow, 1);
        grid->setCurrentIndex(index);
        grid->edit(index);
        // The open cell editor is found through indexWidget; ASSERT_NE only leaves this helper,
        // not the calling test.
        auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(index));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        // Clearing first means an empty AText empties the cell rather than leaving its old number.
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, AText);
        // Return commits the typed text to the model and closes the editor.
        QTest::keyClick(editor, Qt::Key_Return);
    }
    static void TickDelete(TfrmEditRackNumbers &AEditor, int ARow)
    {
        QTableView *grid = AEditor.grdRacks;
        // The grid needs focus so that the Space key reaches it; column 2 is the Delete check
        // column.
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(ARow, 2));
        QTest::keyClick(grid, Qt::Key_Space);
    }
    QList<QByteArray> SavedBodies() const
    {
        QList<QByteArray> bodies;
        // Only POSTs to the rack path count, in the order the server logged them.
        for (const auto &request : RequestsTo(u"POST"_s, RacksPath))
            bodies.append(request.Body);
        return bodies;
    }
};

} // namespace

TEST(RacksDataSource, TheFourOperationsOverTheRackList)
{
    RegisterDataClasses();
    RegisterRestObjectClasses();
    // With no data set, the source reports zero records.
    TdsRacksData source;
    EXPECT_EQ(source.GetRecordCount(), 0);
    source.SetData(Racks(R"([{"CurrentNR": 7, "NewNR": null, "Delete": false}, {"CurrentNR": 8, "NewNR": 3}])"));
    EXPECT_EQ(source.GetRecordCount(), 2);
    // Columns 0, 1 and 2 map to items 1, 2 and 3; any other column, such as 3, maps to handle 0.
    EXPECT_EQ((QList<int>{source.GetItemHandle(0), source.GetItemHandle(1), source.GetItemHandle(2),
                          source.GetItemHandle(3)}),
              (QList<int>{1, 2, 3, 0}));

    // A null NewNR reads back as a null QVariant of type nullptr. This differs from the invalid
    // QVariant returned for an unknown item or row.
    const auto isNullVariant = [](const QVariant &AValue) {
        return AValue.isNull() && AValue.typeId() == QMetaType::Nullptr;
    };
    EXPECT_EQ(source.GetValue(0, 1), QVariant(7));
    EXPECT_TRUE(isNullVariant(source.GetValue(0, 2)));
    EXPECT_EQ(source.GetValue(0, 3), QVariant(false));
    EXPECT_EQ(source.GetValue(1, 2), QVariant(3));
    // Item 4 is unknown and row 5 lies past the two records, so both reads return an invalid
    // QVariant.
    EXPECT_FALSE(source.GetValue(0, 4).isValid());
    EXPECT_FALSE(source.GetValue(5, 1).isValid());

    struct Case
    {
        const char *Name;
        int Item;
        QVariant Value;
        bool Stored;
        QString Json; // the first rack afterwards
    };
    // The cases run in order on row 0, and each expected JSON is the state after that write. A
    // refused write keeps the previous state: for example, "x" leaves NewNR at 13 from the case
    // before.
    const Case cases[] = {
        {"Current takes nothing", 1, 99, false, uR"({"CurrentNR":7,"Delete":false})"_s},
        {"New takes a number", 2, 12, true, uR"({"CurrentNR":7,"NewNR":12,"Delete":false})"_s},
        {"New takes number text", 2, u" 13 "_s, true, uR"({"CurrentNR":7,"NewNR":13,"Delete":false})"_s},
        {"New refuses other text", 2, u"x"_s, false, uR"({"CurrentNR":7,"NewNR":13,"Delete":false})"_s},
        {"New cleared by null", 2, QVariant::fromValue(nullptr), true, uR"({"CurrentNR":7,"Delete":false})"_s},
        {"Delete takes a Boolean", 3, true, true, uR"({"CurrentNR":7,"Delete":true})"_s},
        {"an unknown item takes nothing", 4, 1, false, uR"({"CurrentNR":7,"Delete":true})"_s},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(source.SetValue(0, c.Item, c.Value), c.Stored) << c.Name;
        // The serialized rack starts with ClassName, so mid(1) drops the expectation's opening
        // brace to splice it in. MPRID is absent because this input had none, and a cleared NewNR
        // is omitted.
        EXPECT_EQ(Serialize::ToJson((*source.Data())[0]), u"{\"ClassName\":\"TRackData\","_s + c.Json.mid(1)) << c.Name;
    }

    const QModelIndex current = source.index(0, 0), next = source.index(0, 1), remove = source.index(0, 2);
    EXPECT_FALSE(source.flags(current) & Qt::ItemIsEditable);
    EXPECT_TRUE(source.flags(next) & Qt::ItemIsEditable);
    EXPECT_TRUE(source.flags(remove) & Qt::ItemIsUserCheckable);
    // The earlier Delete case set row 0 to true, so the check column reads Checked.
    EXPECT_EQ(source.data(remove, Qt::CheckStateRole), QVariant(Qt::Checked));
    // Column 0 is read-only through the model, just as SetValue refuses item 1.
    EXPECT_FALSE(source.setData(current, 5));
    EXPECT_EQ(source.headerData(1, Qt::Horizontal).toString(), u"New"_s);

    // Passing null empties the source, and every read becomes invalid.
    source.SetData(nullptr);
    EXPECT_EQ(source.GetRecordCount(), 0);
    EXPECT_FALSE(source.GetValue(0, 1).isValid());
}

TEST_F(EditRackNumbersTest, LoadsTheRacksOfTheRecordingAndShowsThem)
{
    const auto editor = ShowEditor();
    const auto loads = RequestsTo(u"GET"_s, RacksPath);
    ASSERT_EQ(loads.size(), 1);
    // The load query carries the MPRID that was set before show.
    EXPECT_EQ(loads[0].Query, u"MPRID=42"_s);
    EXPECT_EQ(editor->windowTitle(), u"Edit rack numbers"_s);
    EXPECT_EQ(editor->width(), 305);
    QAbstractItemModel *model = editor->grdRacks->model();
    QStringList cells;
    for (int row = 0; row < model->rowCount(); ++row)
        cells.append(model->index(row, 0).data().toString() + u'|' + model->index(row, 1).data().toString() + u'|' +
                     QString::number(model->index(row, 2).data(Qt::CheckStateRole).toInt()));
    // A null NewNR and a missing NewNR both display as empty text.
    EXPECT_EQ(cells, (QStringList{u"1||0"_s, u"2|5|0"_s, u"3||0"_s, u"4|9|0"_s}));
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(EditRackNumbersTest, SavePostsEveryRackWithTheUsersEditsAndCloses)
{
    const auto editor = ShowEditor();
    TypeNew(*editor, 0, u"17"_s);
    // Empty text clears rack 2's NewNR of 5, so its posted object has no NewNR.
    TypeNew(*editor, 1, QString());
    TickDelete(*editor, 2);
    // An edit still open when Save is pressed goes too.
    QTableView *grid = editor->grdRacks;
    grid->setCurrentIndex(grid->model()->index(3, 1));
    grid->edit(grid->currentIndex());
    // No Return is pressed, so the edit is still open; Save must commit it for NewNR 33 to appear.
    QTest::keyClicks(grid->indexWidget(grid->currentIndex()), u"33"_s);
    QTest::mouseClick(editor->btnSave, Qt::LeftButton);

    const auto saves = RequestsTo(u"POST"_s, RacksPath);
    ASSERT_EQ(saves.size(), 1);
    EXPECT_TRUE(saves[0].Header(u"Content-Type"_s).startsWith(u"application/json"_s));
    // Every loaded rack is posted, unchanged ones too, in load order and with ClassName added.
    EXPECT_EQ(QString::fromUtf8(saves[0].Body),
              uR"([{"ClassName":"TRackData","CurrentNR":1,"NewNR":17,"MPRID":42,"Delete":false},)"
              uR"({"ClassName":"TRackData","CurrentNR":2,"MPRID":42,"Delete":false},)"
              uR"({"ClassName":"TRackData","CurrentNR":3,"MPRID":42,"Delete":true},)"
              uR"({"ClassName":"TRackData","CurrentNR":4,"NewNR":33,"MPRID":42,"Delete":false}])"_s);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0].Caption, u"Rack numbers"_s);
    EXPECT_EQ(Messages[0].Text, u"4 racks stored"_s);
    EXPECT_EQ(Messages[0].DlgType, mtInformation);
    EXPECT_EQ(editor->result(), mrOk);
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(EditRackNumbersTest, AFailedSaveKeepsTheDialogAndTheEditsForAnotherTry)
{
    // The failure reply is registered before the editor opens and replaces the SetUp success.
    AnswerSaves(TStandinHttpServer::Text(500, "database locked"));
    const auto editor = ShowEditor();
    TypeNew(*editor, 0, u"17"_s);
    QTest::mouseClick(editor->btnSave, Qt::LeftButton);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0].Text, u"Failed!"_s);
    EXPECT_EQ(Messages[0].DlgType, mtError);
    EXPECT_TRUE(editor->isVisible());
    // The typed 17 survives the failed save in the model.
    EXPECT_EQ(editor->grdRacks->model()->index(0, 1).data().toInt(), 17);

    AnswerSaves(TStandinHttpServer::Json(200, R"({"Kind":0,"Message":"stored"})"));
    QTest::mouseClick(editor->btnSave, Qt::LeftButton);
    const auto bodies = SavedBodies();
    ASSERT_EQ(bodies.size(), 2);
    // The retry posts exactly the same body, so the edits were kept and not reloaded.
    EXPECT_EQ(bodies[1], bodies[0]);
    EXPECT_TRUE(bodies[1].contains(R"("NewNR":17)"));
    EXPECT_EQ(editor->result(), mrOk);
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(EditRackNumbersTest, WithoutLoadedRacksSavePostsAnEmptyArray)
{
    struct Case
    {
        const char *Name;
        TStandinHttpServer::TReply Load;
        QStringList Messages; // before Save
    };
    TStandinHttpServer::TReply held = TStandinHttpServer::Json(200, FourRacks);
    // A held reply stays pending until ReleaseHeld is called.
    held.Hold = true;
    // The held load comes first: once released, the server lets every later held reply go too.
    const Case cases[] = {
        {"the load has not arrived", held, {}},
        {"the load failed", TStandinHttpServer::Text(404, "no recording"), {u"No rack numbers found."_s}},
        {"the load is no list", TStandinHttpServer::Text(200, "<html/>"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Server.ClearRequests();
        Messages.clear();
        ServerErrors.clear();
        Server.On(u"GET"_s, RacksPath, c.Load);
        auto editor = std::make_unique<TfrmEditRackNumbers>();
        editor->show();
        // Only the request's arrival is awaited here; a held load's reply has not been sent.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !RequestsTo(u"GET"_s, RacksPath).isEmpty(); }, 10000));
        if (!c.Load.Hold) {
            ASSERT_TRUE(WaitIdle());
        }
        EXPECT_EQ(MessageTexts(), c.Messages);
        if (!c.Messages.isEmpty()) {
            EXPECT_EQ(Messages[0].DlgType, mtInformation);
            // The 404 is reported both as an information message and in ServerErrors.
            EXPECT_EQ(ServerErrors, QList<int>{404});
        }
        QTest::mouseClick(editor->btnSave, Qt::LeftButton);
        // Whatever happened to the load, Save posts an empty array and closes with mrOk.
        EXPECT_EQ(SavedBodies(), QList<QByteArray>{"[]"});
        EXPECT_EQ(editor->result(), mrOk);
        // A load that arrives after the dialog is gone finds nothing to fill.
        editor.reset();
        // Releasing after the editor is destroyed makes a held reply arrive with no dialog to
        // fill; the short wait lets any late delivery run.
        Server.ReleaseHeld();
        ASSERT_TRUE(WaitIdle());
        QTest::qWait(20);
    }
    // Messages is cleared at the start of each case, so this checks only the last case.
    EXPECT_EQ(Messages.size(), 1); // the save's answer only
}

TEST_F(EditRackNumbersTest, ExecuteIsTrueForSaveAndFalseForCancelWhichSendsNothing)
{
    struct Case
    {
        const char *Name;
        bool Save;
        bool Result;
        int Posts;
    };
    const Case cases[] = {{"cancel", false, false, 0}, {"save", true, true, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Server.ClearRequests();
        // The hook receives the editor that Execute opens. It waits for the four racks, edits one
        // and then presses Save or Cancel.
        OnEditor = [&c](TfrmEditRackNumbers &AEditor) {
            ASSERT_TRUE(QTest::qWaitFor([&AEditor] { return AEditor.dsRacks()->rowCount() == 4; }, 10000));
            TypeNew(AEditor, 0, u"17"_s);
            QTest::mouseClick(c.Save ? AEditor.btnSave : AEditor.btnCancel, Qt::LeftButton);
        };
        EXPECT_EQ(TfrmEditRackNumbers::Execute(42), c.Result);
        // Cancel posts nothing even though a rack was edited.
        EXPECT_EQ(SavedBodies().size(), c.Posts);
    }
}
