#pragma once

// The login request and reply with the user's menus and language.

#include "Shared.Menu.RestObjects.h"
#include "uSOClasses.h"

// Body of POST "/login"; the credentials travel in the authorisation header.
class TQORLoginRequest : public TSerializableObject
{
    SO_CLASS(TQORLoginRequest, TSerializableObject)
public:
    // 1 when the client runs as the program kind "Tallyhaul", else 0.
    SO_PROPERTY(ClientType, FClientType)

private:
    VMNullable<qint32> FClientType;
};

// Reply of POST "/login".
class TQORLoginResponse : public TSerializableObject
{
    SO_CLASS(TQORLoginResponse, TSerializableObject)
public:
    TQORLoginResponse() = default;
    // Frees the menu entries.
    ~TQORLoginResponse() override;

    // The menu entries the server grants the user; owned.
    SO_PROPERTY(MainMenu, FMainMenu)
    // ISO code of the user's language.
    SO_PROPERTY(Language, FLanguage)

private:
    QList<TSOActionMenuItem *> FMainMenu;
    VMNullable<QString> FLanguage;
};
