/*
 * Binds the test classes to the serialiser. Each SO_FIELDS call names a class, files it under
 * TestDataClasses and lists the fields it reflects with their attributes: a Serializable mark,
 * optionally a key flag or explicit JSON name, a DBFieldName column and RestConstraints bounds.
 * The destructors delete the objects and object lists each class holds. RegisterTestClasses puts
 * the classes into TRttiCacheList, and DataLayerTest calls it after clearing the caches before
 * every test.
 */
#include "TestDataClasses.h"

#include "DataClassRegistration.h"

using namespace Qt::StringLiterals;

// TTestGrandChild lists only its own FExtra, and TTestStranger lists no field at all.
SO_FIELDS(TTestChild, "TestDataClasses", SO_FIELD(FName, Serializable()), SO_FIELD(FNumber, Serializable()))
SO_FIELDS(TTestGrandChild, "TestDataClasses", SO_FIELD(FExtra, Serializable()))
SO_FIELDS(TTestStranger, "TestDataClasses")

SO_FIELDS(TTestAllKinds, "TestDataClasses", SO_FIELD(FInteger, Serializable()), SO_FIELD(FInt64, Serializable()),
          SO_FIELD(FString, Serializable()), SO_FIELD(FFloat, Serializable()), SO_FIELD(FCurrency, Serializable()),
          SO_FIELD(FDateTime, Serializable()), SO_FIELD(FDate, Serializable()), SO_FIELD(FTime, Serializable()),
          SO_FIELD(FBoolean, Serializable()), SO_FIELD(FColour, Serializable()), SO_FIELD(FGuid, Serializable()),
          SO_FIELD(FChild, Serializable()), SO_FIELD(FStream, Serializable()), SO_FIELD(FChildren, Serializable()),
          SO_FIELD(FIntegers, Serializable()), SO_FIELD(FInt64s, Serializable()), SO_FIELD(FStrings, Serializable()),
          SO_FIELD(FBooleans, Serializable()), SO_FIELD(FColours, Serializable()), SO_FIELD(FFloats, Serializable()),
          SO_FIELD(FDateTimes, Serializable()), SO_FIELD(FDates, Serializable()), SO_FIELD(FTimes, Serializable()),
          SO_FIELD(FNString, Serializable()), SO_FIELD(FNInt64, Serializable()), SO_FIELD(FNInteger, Serializable()),
          SO_FIELD(FNDouble, Serializable()), SO_FIELD(FNCurrency, Serializable()), SO_FIELD(FNGuid, Serializable()),
          SO_FIELD(FNDateTime, Serializable()), SO_FIELD(FNDate, Serializable()), SO_FIELD(FNTime, Serializable()),
          SO_FIELD(FNBoolean, Serializable()))

TTestAllKinds::~TTestAllKinds()
{
    // The nested child and stream belong to this object; either may still be null.
    delete FChild;
    delete FStream;
    // FreeObjectArray deletes each element, skipping null entries, and leaves the list empty.
    FreeObjectArray(FChildren);
}

// FFirst and FSecond sit on either side of FNested and FItems, so streams appear before, inside
// and after nested objects.
SO_FIELDS(TTestStreams, "TestDataClasses", SO_FIELD(FName, Serializable()), SO_FIELD(FFirst, Serializable()),
          SO_FIELD(FNested, Serializable()), SO_FIELD(FItems, Serializable()), SO_FIELD(FSecond, Serializable()))

TTestStreams::~TTestStreams()
{
    delete FFirst;
    delete FNested;
    FreeObjectArray(FItems);
    delete FSecond;
}

// FID is the key and maps to column ID, and FHRef is written under href. FUnmarked carries only a
// column, with no Serializable mark. In the tables below, TTestDerived's FCode is bounded 0 to 10
// and FUIStyleID is named uiStyleId. TTestUntyped's FData has no attributes. TTestRecord maps both
// FDay and FClock to column STAMP, while FNote, FData, the lists, FStyle and FOther have no
// column.
SO_FIELDS(TTestParent, "TestDataClasses", SO_FIELD(FID, Serializable(true), DBFieldName(u"ID"_s)),
          SO_FIELD(FHRef, Serializable(u"href"_s)), SO_FIELD(FUnmarked, DBFieldName(u"UNMARKED"_s)))
SO_FIELDS(TTestDerived, "TestDataClasses",
          SO_FIELD(FCode, Serializable(), DBFieldName(u"CODE"_s), RestConstraints(0, 10, false, false)),
          SO_FIELD(FUIStyleID, Serializable(u"uiStyleId"_s)))
SO_FIELDS(TTestUntyped, "TestDataClasses", SO_FIELD(FName, Serializable()), SO_FIELD(FData))
SO_FIELDS(TTestBadArray, "TestDataClasses", SO_FIELD(FGuids, Serializable()))
SO_FIELDS(TTestIntKey, "TestDataClasses", SO_FIELD(FKey, Serializable(true)))
SO_FIELDS(TTestNullableIntKey, "TestDataClasses", SO_FIELD(FKey, Serializable(true)))
SO_FIELDS(TTestStringKey, "TestDataClasses", SO_FIELD(FKey, Serializable(true)))
SO_FIELDS(TTestHooks, "TestDataClasses", SO_FIELD(FValue, Serializable()), SO_FIELD(FChild, Serializable()))

SO_FIELDS(TTestUnregistered, "TestDataClasses", SO_FIELD(FValue, Serializable()))
SO_FIELDS(TTestHolder, "TestDataClasses", SO_FIELD(FItem, Serializable()))

SO_FIELDS(TTestLimited, "TestDataClasses", SO_FIELD(FNumber, Serializable(), RestConstraints(0, 10, false, false)),
          SO_FIELD(FLabel, Serializable(), RestConstraints(true, false)))

SO_FIELDS(TTestRecord, "TestDataClasses", SO_FIELD(FID, Serializable(true), DBFieldName(u"ID"_s)),
          SO_FIELD(FCount, Serializable(), DBFieldName(u"COUNT"_s), RestConstraints(0, 10, false, false)),
          SO_FIELD(FBig, Serializable(), DBFieldName(u"BIG"_s)),
          SO_FIELD(FName, Serializable(), DBFieldName(u"NAME"_s), RestConstraints(2, 5, false, false)),
          SO_FIELD(FWeight, Serializable(), DBFieldName(u"WEIGHT"_s), RestConstraints(0.5, 99.5, false, false)),
          SO_FIELD(FPrice, Serializable(), DBFieldName(u"PRICE"_s)),
          SO_FIELD(FDay, Serializable(), DBFieldName(u"STAMP"_s)),
          SO_FIELD(FClock, Serializable(), DBFieldName(u"STAMP"_s)),
          SO_FIELD(FActive, Serializable(), DBFieldName(u"ACTIVE"_s)),
          SO_FIELD(FColour, Serializable(), DBFieldName(u"COLOUR"_s)),
          SO_FIELD(FGuid, Serializable(), DBFieldName(u"GUID"_s)),
          SO_FIELD(FNCount, Serializable(), DBFieldName(u"NCOUNT"_s)),
          SO_FIELD(FNWeight, Serializable(), DBFieldName(u"NWEIGHT"_s)),
          SO_FIELD(FNFlag, Serializable(), DBFieldName(u"NFLAG"_s)),
          SO_FIELD(FNGuid, Serializable(), DBFieldName(u"NGUID"_s)), SO_FIELD(FNote, Serializable()),
          SO_FIELD(FLocked, Serializable(), DBFieldName(u"LOCKED"_s), RestConstraints(false, true)),
          SO_FIELD(FData, Serializable(), RestConstraints(true, false)),
          SO_FIELD(FChildren, Serializable(), RestConstraints(1, 2, false, false)), SO_FIELD(FTags, Serializable()),
          SO_FIELD(FScores, Serializable()), SO_FIELD(FStyle, Serializable()), SO_FIELD(FOther, Serializable()))

TTestRecord::~TTestRecord()
{
    // The nested objects and the FChildren elements are all deleted here; FTags and FScores hold
    // plain values.
    delete FData;
    FreeObjectArray(FChildren);
    delete FStyle;
    delete FOther;
}

// RegisterDataClasses runs first, then eleven test classes are registered. TTestUntyped,
// TTestBadArray, the three key classes and TTestUnregistered have field tables but stay out of
// TRttiCacheList.
void RegisterTestClasses()
{
    RegisterDataClasses();
    for (const TClassInfo *c :
         {&TTestChild::StaticClassInfo(), &TTestGrandChild::StaticClassInfo(), &TTestStranger::StaticClassInfo(),
          &TTestAllKinds::StaticClassInfo(), &TTestStreams::StaticClassInfo(), &TTestParent::StaticClassInfo(),
          &TTestDerived::StaticClassInfo(), &TTestHooks::StaticClassInfo(), &TTestHolder::StaticClassInfo(),
          &TTestLimited::StaticClassInfo(), &TTestRecord::StaticClassInfo()})
        TRttiCacheList::RegisterClass(*c);
}
