/*
 * Declares TBaseRestObject's creation time, update time and user id as serializable fields named
 * CREATED, UPDATED and USERID.
 */
#include "uRestObjects.Base.h"

using namespace Qt::StringLiterals;

SO_FIELDS(TBaseRestObject, "uRestObjects.Base", SO_FIELD(FCreated, Serializable(), DBFieldName(u"CREATED"_s)),
          SO_FIELD(FUpdated, Serializable(), DBFieldName(u"UPDATED"_s)),
          SO_FIELD(FUser, Serializable(), DBFieldName(u"USERID"_s)))
