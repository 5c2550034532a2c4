/*
 * Registers the login request and reply fields; the reply's destructor frees its menu entries.
 */
#include "uRestObjects.User.h"

SO_FIELDS(TQORLoginRequest, "uRestObjects.User", SO_FIELD(FClientType, Serializable()))

SO_FIELDS(TQORLoginResponse, "uRestObjects.User", SO_FIELD(FMainMenu, Serializable()),
          SO_FIELD(FLanguage, Serializable()))

TQORLoginResponse::~TQORLoginResponse()
{
    FreeObjectArray(FMainMenu);
}
