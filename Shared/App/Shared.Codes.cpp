/*
 * Describes TSOVMCode's fields to the serialization layer, giving each one an explicit JSON key
 * and database column name, and registers the class by name.
 */
#include "Shared.Codes.h"

using namespace Qt::StringLiterals;

// The keys are spelled out rather than derived from the field names, so renaming a member keeps
// both the JSON keys and the column names.
SO_FIELDS(TSOVMCode, "Shared.Codes", SO_FIELD(FCode, Serializable(u"code"_s), DBFieldName(u"CODE"_s)),
          SO_FIELD(FAbbr, Serializable(u"abbr"_s), DBFieldName(u"ABBR"_s)),
          SO_FIELD(FDescription1, Serializable(u"description1"_s), DBFieldName(u"DESCRIPTION1"_s)),
          SO_FIELD(FDescription2, Serializable(u"description2"_s), DBFieldName(u"DESCRIPTION2"_s)),
          SO_FIELD(FDescription3, Serializable(u"description3"_s), DBFieldName(u"DESCRIPTION3"_s)),
          SO_FIELD(FDescription4, Serializable(u"description4"_s), DBFieldName(u"DESCRIPTION4"_s)),
          SO_FIELD(FSort, Serializable(u"sort"_s), DBFieldName(u"SORT"_s)),
          SO_FIELD(FValue1, Serializable(u"value1"_s), DBFieldName(u"VALUE1"_s)),
          SO_FIELD(FValue2, Serializable(u"value2"_s), DBFieldName(u"VALUE2"_s)),
          SO_FIELD(FInActive, Serializable(u"inActive"_s), DBFieldName(u"INACTIVE"_s)))

void RegisterCodeClasses()
{
    // Until this runs, a lookup of TSOVMCode by class name cannot find it.
    TRttiCacheList::RegisterClass(TSOVMCode::StaticClassInfo());
}
