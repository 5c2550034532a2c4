// Feeds JSON text (as a reply body arrives) to the readers of data objects: the validation
// wrapper around a result file, the login reply with its menu (then built into the menus as the
// login does), the rights group, the OAuth2 replies, a menu list, and a read into an object that
// already holds data. What was read must write, read back and write again to the same text.

#include "FuzzSupport.h"

#include "DataClassRegistration.h"
#include "RestServer.Objects.h"
#include "Shared.Menu.RestObjects.h"
#include "uClient.MenuManager.h"
#include "uQOR.Global.h"
#include "uRestObjects.Group.h"
#include "uRestObjects.Registration.h"
#include "uRestObjects.ResultFile.h"
#include "uRestObjects.User.h"
#include "uSO.h"

#include <QApplication>
#include <QRegularExpression>

namespace {

// A "/Date(n)/" count beyond the years 1 to 9999 is kept as it is, and written with a year that
// no date text can hold; an object carrying one is not compared.
bool HasDateBeyondCalendar(const QString &AText)
{
    static const QRegularExpression Year(QStringLiteral("\"(-\\d{4,}|\\d{5,}|0000)-\\d\\d-\\d\\d"));
    return AText.contains(Year);
}

// Our own text of an object we read must read again, to an object that writes the same text.
template <class T> void CheckRoundTrip(T *AObject)
{
    const QString Written = Serialize::ToJson(AObject);
    if (HasDateBeyondCalendar(Written))
        return;
    std::unique_ptr<T> Again = Deserialize::FromJSon<T>(Written);
    FuzzCheck(Again != nullptr, "written text does not read back", Written);
    const QString Rewritten = Serialize::ToJson(Again.get());
    FuzzCheck(Rewritten == Written, "text changes on a second round trip", Written + u'\n' + Rewritten);
}

template <class T> std::unique_ptr<T> ReadChecked(const QString &AText)
{
    std::unique_ptr<T> Object = Deserialize::FromJSon<T>(AText);
    if (Object)
        CheckRoundTrip(Object.get());
    return Object;
}

void BuildMenus(const TQORLoginResponse &AResponse)
{
    const TSOBaseActionMenuItems Items(AResponse.MainMenu().begin(), AResponse.MainMenu().end());
    TMenuManager Manager;
    Manager.LoadMenus(Items, Items, Items, Items, Items);
    for (const TSOActionMenuItem *Item : AResponse.MainMenu()) {
        if (!Item)
            continue;
        TvelMMAction *Action = nullptr;
        TvelBaseItemEx *MenuItem = nullptr;
        Manager.FindAction(Item->FormId(), Action);
        Manager.FindMenuItem(Item->FormId(), MenuItem);
        Manager.GetFormTitle(Item->FormId());
        Manager.IsActionEnabled(Item->FormId());
    }
}

// A read into an object that holds data replaces it or fails without leaving it broken.
void ReadInto(const QString &AText)
{
    TQORLoginResponse Response;
    auto *Item = new TSOActionMenuItem();
    Item->SetCaption(QStringLiteral("Upload"));
    Item->SubMenuItemList().append(new TSOActionMenuItem());
    Item->Links().append(new TSOHATEOASLink());
    Response.MainMenu().append(Item);
    try {
        Deserialize::FromJSon(&Response, AText);
    } catch (const Exception &) {
    }
    Serialize::ToJson(&Response);

    TQORRestValidate<TResultFile> Validate;
    Validate.SetData(std::make_unique<TResultFile>());
    Validate.Data()->SetFileContent(std::make_unique<TSerializableStream>());
    Validate.AnswerList().append(new TSOValidateAnswer());
    try {
        Deserialize::FromJSon(&Validate, AText, true);
    } catch (const Exception &) {
    }
    Serialize::ToJson(&Validate);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    RegisterDataClasses();
    RegisterRestObjectClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QString Text = QString::fromUtf8(TFuzzInput(Data, Size).Bytes());

    ReadChecked<TQORRestValidate<TResultFile>>(Text);
    if (std::unique_ptr<TQORLoginResponse> Response = ReadChecked<TQORLoginResponse>(Text))
        BuildMenus(*Response);
    ReadChecked<TQORGroup>(Text);
    ReadChecked<TSORestOAuth2Successful>(Text);
    ReadChecked<TSORestOAuth2Unsuccessful>(Text);
    try {
        Deserialize::FromJSonList<TSOActionMenuItem>(Text);
    } catch (const Exception &) {
    }
    ReadInto(Text);
    return 0;
}
