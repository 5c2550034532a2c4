/*
 * Declares TQORGroup's serializable fields, with ID, ENABLED, NAME and RIGHTS given field names
 * and the capability and company lists without one, and registers the class.
 */
#include "uRestObjects.Group.h"

using namespace Qt::StringLiterals;

SO_FIELDS(TQORGroup, "uRestObjects.Group", SO_FIELD(FID, Serializable(), DBFieldName(u"ID"_s)),
          SO_FIELD(FEnabled, Serializable(), DBFieldName(u"ENABLED"_s)),
          SO_FIELD(FName, Serializable(), DBFieldName(u"NAME"_s)),
          SO_FIELD(FRights, Serializable(), DBFieldName(u"RIGHTS"_s)), SO_FIELD(FCapabilities, Serializable()),
          SO_FIELD(FAccessibleCompanies, Serializable()))

void RegisterGroupClasses()
{
    TRttiCacheList::RegisterClass(TQORGroup::StaticClassInfo());
}
