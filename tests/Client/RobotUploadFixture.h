#pragma once

#include "../Shared/App/LanguageFileFixture.h"
#include "DataClassRegistration.h"
#include "QtPrinters.h"
#include "RestServer.Busy.Form.h"
#include "Shared.FileDialogs.h"
#include "Shared.ManagerContainer.h"
#include "Shared.TranslationManager.h"
#include "StandinHttpServer.h"
#include "fClient.EditRackNumber.h"
#include "uClient.BusyManager.h"
#include "uClient.RestActionManager.h"
#include "uMessageDialog.h"
#include "uRestObjects.Registration.h"
#include "uSO.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// The client's busy manager, recording what the REST layer and the forms ask of it.
class TRecordingBusyManager : public TQORBusyManager
{
public:
    struct TCall
    {
        QString Kind; // "show", "update", "hide"
        QString Message1, Message2;
        int Value = 0; // maximum of a show, position of an update
    };

    // Each override appends before calling the base, so Calls keeps the order of the calls and the
    // base behaviour is kept.
    void ShowBusy(const QString &AMessage1, const QString &AMessage2, int AProgressMax,
                  const TNotifyEvent &AOnCancelEvent) override
    {
        Calls.append({QStringLiteral("show"), AMessage1, AMessage2, AProgressMax});
        TQORBusyManager::ShowBusy(AMessage1, AMessage2, AProgressMax, AOnCancelEvent);
    }
    void UpdateBusy(const QString &AMessage1, const QString &AMessage2, int AProgressPosition) override
    {
        Calls.append({QStringLiteral("update"), AMessage1, AMessage2, AProgressPosition});
        TQORBusyManager::UpdateBusy(AMessage1, AMessage2, AProgressPosition);
    }
    void HideBusy() override
    {
        Calls.append({QStringLiteral("hide"), {}, {}, 0});
        TQORBusyManager::HideBusy();
    }

    // The fixture never clears this list.
    QList<TCall> Calls;
};

// Private settings, the REST and busy managers in a global container pointed at a stand-in
// server, every message recorded and answered with OK, every server error recorded, and a
// hand that acts on the rack editor whenever one is shown modally.
class RobotUploadFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // Settings are redirected before any manager is created, so nothing touches the user's
        // real settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Dir.filePath(QStringLiteral("config")));
        QCoreApplication::setApplicationName(QStringLiteral("Tallyhaul"));
        ResetSerializeOptions();
        RegisterDataClasses();
        RegisterRestObjectClasses();
        CreateManagerContainer();
        RegisterRestActionManager(*ManagerContainer());
        // Busy() dynamic_casts the resolved IBusyManager to this type and dereferences it, so the
        // registration must stay this type.
        ManagerContainer()->RegisterSingleton<TRecordingBusyManager, IBusyManager>();
        ManagerContainer()->Build();
        const auto rest = RestActionManager();
        rest->SetProto(QStringLiteral("http://"));
        rest->SetServer(QStringLiteral("127.0.0.1"));
        rest->SetPort(Server.Port());
        rest->SetRestRootURI(QStringLiteral("/restapi"));
        rest->SetRestVersion(QStringLiteral("V1/"));
        rest->SetUsername(QStringLiteral("milker"));
        rest->SetPassword(QStringLiteral("secret"));
        // Only the HTTP status is kept; the error text is dropped.
        rest->SetServerErrorProc([this](int AStatus, const QString &) { ServerErrors.append(AStatus); });
        // Every dialog returns mrOk at once, so no test blocks on a message box; the text also
        // goes to Events with a "message: " prefix.
        SetMessageAnswerer([this](const TMessageRequest &ARequest) {
            Messages.append(ARequest);
            Events.append(QStringLiteral("message: ") + ARequest.Text);
            return mrOk;
        });
        // A modal editor runs its own event loop and blocks the test until it closes, so a timer,
        // which still fires inside that loop, is the hand that acts on it.
        QObject::connect(&EditorWatch, &QTimer::timeout, &EditorWatch, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *editor = qobject_cast<TfrmEditRackNumbers *>(widget);
                if (!editor || !editor->isModal() || !editor->isVisible() || editor->property("handled").toBool())
                    continue;
                // The timer keeps firing while the editor stays open; the property makes each
                // editor get handled once.
                editor->setProperty("handled", true);
                Events.append(QStringLiteral("editor: %1").arg(editor->MPRID()));
                if (OnEditor)
                    OnEditor(*editor);
                else
                    editor->reject();
            }
        });
        // Polls every 5 ms.
        EditorWatch.start(5);
    }

    void TearDown() override
    {
        // Stopped first, so its callback cannot reach an editor or the managers after the
        // container is freed.
        EditorWatch.stop();
        // Both answerers capture or outlive this fixture, so they are cleared before the next
        // test.
        SetMessageAnswerer({});
        SetFileDialogAnswerer({});
        FreeManagerContainer();
        TTranslationManager::ReleaseInstance();
        ResetSerializeOptions();
    }

    // Loads a language file holding these pairs, and selects its second language.
    void LoadDictionary(const QList<std::pair<QString, QString>> &ATranslations)
    {
        // With pairs ("Yes","Ja") and ("No","Nein") the tail becomes "TranslationCount": 2,
        // "Translations": [["Yes","Ja"],["No","Nein"]]}.
        QByteArray json = R"({"LanguageCount": 2, "Languages": [
            {"EnglishName": "English", "NativeName": "English", "Primary": 9, "Sub": 1, "DefaultSub": 1, "ISOLanguage": "en"},
            {"EnglishName": "German", "NativeName": "Deutsch", "Primary": 7, "Sub": 1, "DefaultSub": 1, "ISOLanguage": "de"}],
            "TranslationCount": )";
        json += QByteArray::number(ATranslations.size()) + R"(, "Translations": [)";
        // A comma goes only before the second and later entries.
        for (qsizetype i = 0; i < ATranslations.size(); ++i)
            json += (i ? "," : "") + QByteArray("[\"") + ATranslations[i].first.toUtf8() + "\",\"" +
                    ATranslations[i].second.toUtf8() + "\"]";
        json += "]}";
        const QString path = Dir.filePath(QStringLiteral("Language.vdic"));
        // A failed ASSERT here ends only this helper, not the calling test.
        ASSERT_TRUE(WriteZipEntry(path, json));
        ASSERT_TRUE(TTranslationManager::Instance()->LoadDictionary(path, 1031));
    }

    static TRecordingBusyManager &Busy() { return *dynamic_cast<TRecordingBusyManager *>(BusyManager().get()); }

    // Waits until no request is queued or under way.
    static bool WaitIdle()
    {
        // Idle means all ConnectionCount connections are free and nothing is queued; qWaitFor
        // keeps processing events and gives false after 10 seconds.
        auto *manager = dynamic_cast<TBaseRestActionManager *>(RestActionManager().get());
        return QTest::qWaitFor(
            [manager] {
                return manager->FreeConnectionCount() == TBaseRestActionManager::ConnectionCount &&
                       manager->QueuedActionCount() == 0;
            },
            10000);
    }

    // Exact, case-sensitive match on method and path, in the order the server recorded them.
    QList<TStandinHttpServer::TRecordedRequest> RequestsTo(const QString &AMethod, const QString &APath) const
    {
        QList<TStandinHttpServer::TRecordedRequest> found;
        for (const auto &request : Server.Requests())
            if (request.Method == AMethod && request.Path == APath)
                found.append(request);
        return found;
    }

    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const TMessageRequest &message : Messages)
            texts.append(message.Text);
        return texts;
    }

    QTemporaryDir Dir;
    TStandinHttpServer Server;
    QList<TMessageRequest> Messages;
    QList<int> ServerErrors;
    // Messages and opened editors in the order the user met them.
    QStringList Events;
    // What the user does in a rack editor once it is shown modally; without it the editor is
    // cancelled.
    std::function<void(TfrmEditRackNumbers &)> OnEditor;
    // Started in SetUp, stopped in TearDown.
    QTimer EditorWatch;
};
