/*
 * Registers TResultFile's ten fields for serialization, each under its database column name; the
 * bytes go to RESULT and the name to RESULT_NAME. The destructor frees the content stream the
 * object owns.
 */
#include "uRestObjects.ResultFile.h"

using namespace Qt::StringLiterals;

SO_FIELDS(TResultFile, "uRestObjects.ResultFile", SO_FIELD(FID, Serializable(), DBFieldName(u"ID"_s)),
          SO_FIELD(FMPRID, Serializable(), DBFieldName(u"MPR_ID"_s)),
          SO_FIELD(FFarmID, Serializable(), DBFieldName(u"FARM_ID"_s)),
          SO_FIELD(FResultType, Serializable(), DBFieldName(u"RESULT_TYPE"_s)),
          SO_FIELD(FCreated, Serializable(), DBFieldName(u"CREATED"_s)),
          SO_FIELD(FUpdated, Serializable(), DBFieldName(u"UPDATED"_s)),
          SO_FIELD(FUser, Serializable(), DBFieldName(u"USERID"_s)),
          SO_FIELD(FFileContent, Serializable(), DBFieldName(u"RESULT"_s)),
          SO_FIELD(FFileName, Serializable(), DBFieldName(u"RESULT_NAME"_s)),
          SO_FIELD(FPrinted, Serializable(), DBFieldName(u"PRINTED"_s)))

TResultFile::~TResultFile()
{
    // The stream is owned once SetFileContent hands it over; when none was set this deletes null,
    // which does nothing.
    delete FFileContent;
}
