#pragma once

#include "RestServer.CellStyles.h"
#include "uSO.Options.h"
#include "uSOClasses.h"

#include <gtest/gtest.h>

enum TTestColour : int { tcRed, tcGreen, tcBlue };

class TTestChild : public TSerializableObject
{
    SO_CLASS(TTestChild, TSerializableObject)
public:
    SO_PROPERTY(Name, FName)
    SO_PROPERTY(Number, FNumber)

private:
    VMNullable<QString> FName;
    qint32 FNumber = 0;
};

class TTestGrandChild : public TTestChild
{
    SO_CLASS(TTestGrandChild, TTestChild)
public:
    SO_PROPERTY(Extra, FExtra)

private:
    VMNullable<QString> FExtra;
};

// Not derived from TTestChild: reading it where a TTestChild is declared must fail.
class TTestStranger : public TSerializableObject
{
    SO_CLASS(TTestStranger, TSerializableObject)
};

// One field of every kind.
class TTestAllKinds : public TSerializableObject
{
    SO_CLASS(TTestAllKinds, TSerializableObject)
public:
    ~TTestAllKinds() override;

    qint32 FInteger = 0;
    qint64 FInt64 = 0;
    QString FString;
    double FFloat = 0;
    Currency FCurrency;
    TDateTime FDateTime;
    TDate FDate;
    TTime FTime;
    bool FBoolean = false;
    TTestColour FColour = tcRed;
    TGUID FGuid;
    TTestChild *FChild = nullptr;
    TSerializableStream *FStream = nullptr;
    QList<TTestChild *> FChildren;
    QList<qint32> FIntegers;
    QList<qint64> FInt64s;
    QList<QString> FStrings;
    QList<bool> FBooleans;
    QList<TTestColour> FColours;
    QList<double> FFloats;
    QList<TDateTime> FDateTimes;
    QList<TDate> FDates;
    QList<TTime> FTimes;
    VMNullable<QString> FNString;
    VMNullable<qint64> FNInt64;
    VMNullable<qint32> FNInteger;
    VMNullable<double> FNDouble;
    VMNullable<Currency> FNCurrency;
    VMNullable<TGUID> FNGuid;
    VMNullable<TDateTime> FNDateTime;
    VMNullable<TDate> FNDate;
    VMNullable<TTime> FNTime;
    VMNullable<bool> FNBoolean;
};

// Streams at several depths: its own two, in a nested object and in array elements.
class TTestStreams : public TSerializableObject
{
    SO_CLASS(TTestStreams, TSerializableObject)
public:
    ~TTestStreams() override;

    QString FName;
    TSerializableStream *FFirst = nullptr;
    TTestStreams *FNested = nullptr;
    QList<TTestStreams *> FItems;
    TSerializableStream *FSecond = nullptr;
};

// Own fields come before the parent's; explicit names, key flag and column.
class TTestParent : public TSerializableObject
{
    SO_CLASS(TTestParent, TSerializableObject)
public:
    VMNullable<qint64> FID;
    QString FHRef;
    QString FUnmarked;
};

class TTestDerived : public TTestParent
{
    SO_CLASS(TTestDerived, TTestParent)
public:
    QString FCode;
    VMNullable<QString> FUIStyleID;
};

// A class with an untyped private field cannot be cached.
class TTestUntyped : public TSerializableObject
{
    SO_CLASS(TTestUntyped, TSerializableObject)
public:
    QString FName;
    void *FData = nullptr;
};

// Arrays of element types the serialiser cannot write or read.
class TTestBadArray : public TSerializableObject
{
    SO_CLASS(TTestBadArray, TSerializableObject)
public:
    QList<TGUID> FGuids;
};

class TTestIntKey : public TSerializableObject
{
    SO_CLASS(TTestIntKey, TSerializableObject)
public:
    qint32 FKey = 0;
};

class TTestNullableIntKey : public TSerializableObject
{
    SO_CLASS(TTestNullableIntKey, TSerializableObject)
public:
    VMNullable<qint32> FKey;
};

class TTestStringKey : public TSerializableObject
{
    SO_CLASS(TTestStringKey, TSerializableObject)
public:
    QString FKey;
};

// Counts its hooks.
class TTestHooks : public TSerializableObject
{
    SO_CLASS(TTestHooks, TSerializableObject)
public:
    void DoBeforeSerialize() override { ++BeforeSerialize; }
    void DoAfterSerialize(TJsonBaseObject &) override { ++AfterSerialize; }
    void DoBeforeDeserialize() override { ++BeforeDeserialize; }
    void DoAfterDeserialize(const TJsonObject &) override { ++AfterDeserialize; }

    int BeforeSerialize = 0, AfterSerialize = 0, BeforeDeserialize = 0, AfterDeserialize = 0;
    VMNullable<qint32> FValue;
    TTestChild *FChild = nullptr;
    ~TTestHooks() override { delete FChild; }
};

// Never registered: reading it as a nested object is reported.
class TTestUnregistered : public TSerializableObject
{
    SO_CLASS(TTestUnregistered, TSerializableObject)
public:
    VMNullable<qint32> FValue;
};

class TTestHolder : public TSerializableObject
{
    SO_CLASS(TTestHolder, TSerializableObject)
public:
    ~TTestHolder() override { delete FItem; }
    TTestUnregistered *FItem = nullptr;
};

// A child with bounds of its own, for nested validation.
class TTestLimited : public TSerializableObject
{
    SO_CLASS(TTestLimited, TSerializableObject)
public:
    qint32 FNumber = 0;
    VMNullable<QString> FLabel;
};

// Dataset columns, constraints, nested objects, arrays and a cell style: the class of the
// mapping, value, arithmetic and validation tests.
class TTestRecord : public TSerializableObject
{
    SO_CLASS(TTestRecord, TSerializableObject)
public:
    ~TTestRecord() override;

    VMNullable<qint64> FID;
    qint32 FCount = 0;
    qint64 FBig = 0;
    QString FName;
    double FWeight = 0;
    Currency FPrice;
    TDate FDay;
    TTime FClock;
    bool FActive = false;
    TTestColour FColour = tcRed;
    TGUID FGuid;
    VMNullable<qint32> FNCount;
    VMNullable<double> FNWeight;
    VMNullable<bool> FNFlag;
    VMNullable<TGUID> FNGuid;
    VMNullable<QString> FNote;
    VMNullable<qint32> FLocked;
    TTestLimited *FData = nullptr;
    QList<TTestLimited *> FChildren;
    QList<QString> FTags;
    QList<qint32> FScores;
    TSORestBaseCellValue *FStyle = nullptr;
    TTestChild *FOther = nullptr;
};

void RegisterTestClasses();

// Each test starts and ends with the default options and empty caches, the test classes
// registered.
class DataLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetSerializeOptions();
        TRttiCacheList::ClearCaches();
        RegisterTestClasses();
    }
    void TearDown() override
    {
        ResetSerializeOptions();
        TRttiCacheList::ClearCaches();
    }
};
