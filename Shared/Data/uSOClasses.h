#pragma once

// Serialisable data objects.
//
// A data class names the fields that cross the wire in one static table, in declaration
// order; that table is the only place a field is named. In the header:
//
//     class TRackData : public TBaseRestObject
//     {
//         SO_CLASS(TRackData, TBaseRestObject)
//     public:
//         SO_PROPERTY(CurrentNR, FCurrentNR)
//     private:
//         VMNullable<qint32> FCurrentNR;
//     };
//
// and in the .cpp, with the unit name used in generic class names:
//
//     SO_FIELDS(TRackData, "uRestObjects.MilkYields",
//               SO_FIELD(FCurrentNR, Serializable(), DBFieldName(u"CURRENTNR"_s)))
//
// SO_FIELD takes the member and its attributes in any order: Serializable() (optionally a
// key flag and/or an explicit JSON name), DBFieldName(column), RestConstraints(...),
// NoStore(). A member listed without Serializable() is not written. The field kind comes
// from the member's C++ type (VMNullable<X>, enums, bool, QList<X> for arrays, X* for an
// owned nested object or TSerializableStream*). The parent is named in SO_CLASS; the cache
// lists the own fields first, then each parent's. A class must be registered once
// (TRttiCacheList::RegisterClass) from an explicit registration routine
// (RegisterDataClasses, RegisterRestObjectClasses) before JSON that names it is read.

#include "DataTypes.h"
#include "uNullable.h"
#include "uSO.Options.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using TJsonBaseObject = nlohmann::ordered_json;
using TJsonObject = nlohmann::ordered_json;
using TJsonArray = nlohmann::ordered_json;

enum TRttiFieldType {
    rftUnknown,
    rftInteger,
    rftInt64,
    rftString,
    rftFloat,
    rftCurrency,
    rftDateTime,
    rftDate,
    rftTime,
    rftBoolean,
    rftEnumeration,
    rftDynArray,
    rftClass,
    rftGuid,
    rftSerializableStream,
    rftNullableString,
    rftNullableInt64,
    rftNullableUInt64,
    rftNullableInteger,
    rftNullableDouble,
    rftNullableCurrency,
    rftNullableGuid,
    rftNullableDateTime,
    rftNullableDate,
    rftNullableTime,
    rftNullableBoolean
};

enum TRestConstraintType { rcRequired, rcReadonly, rcMin, rcMax };

class TRestConstraintTypes
{
public:
    constexpr TRestConstraintTypes() = default;
    constexpr TRestConstraintTypes(std::initializer_list<TRestConstraintType> types)
    {
        for (auto t : types)
            Include(t);
    }
    constexpr bool Contains(TRestConstraintType t) const { return FBits & (1u << t); }
    constexpr void Include(TRestConstraintType t) { FBits = quint8(FBits | (1u << t)); }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr quint8 Bits() const { return FBits; }
    friend constexpr bool operator==(TRestConstraintTypes, TRestConstraintTypes) = default;

private:
    quint8 FBits = 0;
};

enum TObjectState { osNone, osNewOrModified, osDeleted };

// Field attributes.

class SerializableAttribute
{
public:
    SerializableAttribute() = default;
    explicit SerializableAttribute(bool AIsKeyField) : FIsKeyField(AIsKeyField) {}
    SerializableAttribute(bool AIsKeyField, const QString &AJSonFieldName)
        : FJSonFieldName(AJSonFieldName), FIsKeyField(AIsKeyField)
    {}
    explicit SerializableAttribute(const QString &AJSonFieldName) : FJSonFieldName(AJSonFieldName) {}
    const QString &JSonFieldName() const { return FJSonFieldName; }
    bool IsKeyField() const { return FIsKeyField; }

private:
    QString FJSonFieldName;
    bool FIsKeyField = false;
};

class DBFieldNameAttribute
{
public:
    explicit DBFieldNameAttribute(const QString &ADBFieldName) : FDBFieldName(ADBFieldName) {}
    const QString &DBFieldName() const { return FDBFieldName; }

private:
    QString FDBFieldName;
};

class RestConstraintsAttribute
{
public:
    RestConstraintsAttribute(qint32 AMin, qint32 AMax, bool AIsRequired, bool AIsReadonly);
    RestConstraintsAttribute(double AMin, double AMax, bool AIsRequired, bool AIsReadonly);
    RestConstraintsAttribute(bool AIsRequired, bool AIsReadonly);
    const TVariant &Min() const { return FMin; }
    const TVariant &Max() const { return FMax; }
    TRestConstraintTypes RestConstraintTypes() const { return FRestConstraintTypes; }
    bool IsRequired() const { return FRestConstraintTypes.Contains(rcRequired); }
    bool IsReadonly() const { return FRestConstraintTypes.Contains(rcReadonly); }

private:
    TVariant FMin;
    TVariant FMax;
    TRestConstraintTypes FRestConstraintTypes;
};

// Leaves a field out of the JSON unless the writer is asked to include no-store fields.
struct NoStoreAttribute
{
};

inline SerializableAttribute Serializable()
{
    return SerializableAttribute();
}
inline SerializableAttribute Serializable(bool AIsKeyField)
{
    return SerializableAttribute(AIsKeyField);
}
inline SerializableAttribute Serializable(bool AIsKeyField, const QString &AJSonFieldName)
{
    return SerializableAttribute(AIsKeyField, AJSonFieldName);
}
inline SerializableAttribute Serializable(const QString &AJSonFieldName)
{
    return SerializableAttribute(AJSonFieldName);
}
inline DBFieldNameAttribute DBFieldName(const QString &ADBFieldName)
{
    return DBFieldNameAttribute(ADBFieldName);
}
template <class... A> RestConstraintsAttribute RestConstraints(A... args)
{
    return RestConstraintsAttribute(args...);
}
inline NoStoreAttribute NoStore()
{
    return NoStoreAttribute();
}

class TBaseSerializableObject;
class TSerializableObject;
class TSerializableStream;
class TSORestBaseCellValue;
struct TClassInfo;

// Receives the failure that stops a constraint validation; APath is the dotted path of JSON
// keys of the failing field.
class IRestConstraintsValidatorFailCallback
{
public:
    virtual ~IRestConstraintsValidatorFailCallback() = default;
    // The validation was asked of a nil object.
    virtual void NilObjectFailed() = 0;
    virtual void ArrayMaxFailed(const QString &APath, qint32 AMax) = 0;
    virtual void ArrayMinFailed(const QString &APath, qint32 AMin) = 0;
    virtual void IntegerMaxFailed(const QString &APath, qint32 AMax) = 0;
    virtual void IntegerMinFailed(const QString &APath, qint32 AMin) = 0;
    virtual void FloatMaxFailed(const QString &APath, double AMax) = 0;
    virtual void FloatMinFailed(const QString &APath, double AMin) = 0;
    // A read-only field holds a value.
    virtual void ReadonlyFailed(const QString &APath) = 0;
    // A required field holds no value.
    virtual void RequiredFailed(const QString &APath) = 0;
    virtual void TextMaxLengthFailed(const QString &APath, qint32 AMax) = 0;
    virtual void TextMinLengthFailed(const QString &APath, qint32 AMin) = 0;
};

// Element kinds of an array field, derived from the element's C++ type.
enum class TArrayElementKind {
    Class,
    Integer,
    Int64,
    String,
    Ordinal, // enumerations, bool included
    DateTime,
    Date,
    Time,
    Float,
    Unclassified, // no type information: nothing written, elements left at their defaults
    Unsupported
};

// Type-erased operations on one array field (QList<E>).
struct TArrayOps
{
    TArrayElementKind ElementKind;
    const TClassInfo *(*ElementClass)();
    qsizetype (*Count)(const void *array);
    TSerializableObject *(*ObjectAt)(const void *array, qsizetype i);
    // Scalars: 32-bit and 64-bit integers, text, ordinals as 64-bit integers, floats and
    // the date types as doubles.
    TVariant (*ValueAt)(const void *array, qsizetype i);
    void *(*NewArray)();
    void (*DeleteArray)(void *array);
    void (*Resize)(void *array, qsizetype n);
    // The object must be of the element class or derive from it.
    void (*AppendObject)(void *array, TSerializableObject *object);
    void (*AppendValue)(void *array, const TVariant &value);
    void (*Swap)(void *a, void *b);
    // Deletes the element objects and empties the array.
    void (*FreeObjects)(void *array);
};

// Type-erased operations of the field kinds that need more than a cast.
struct TFieldOps
{
    const TClassInfo *(*DeclaredClass)() = nullptr;
    TSerializableObject *(*GetObject)(const void *field) = nullptr;
    void (*SetObject)(void *field, TSerializableObject *object) = nullptr;
    TSerializableStream *(*GetStream)(const void *field) = nullptr;
    void (*SetStream)(void *field, TSerializableStream *stream) = nullptr;
    TSerializableStream *(*NewStream)() = nullptr;
    qint64 (*GetOrdinal)(const void *field) = nullptr;
    void (*SetOrdinal)(void *field, qint64 ordinal) = nullptr;
    const TArrayOps *Array = nullptr;
};

// One entry of a class's field table.
struct TFieldDescriptor
{
    QString Name;
    TRttiFieldType Kind = rftUnknown;
    bool HasTypeInfo = true;
    void *(*Address)(TBaseSerializableObject *object) = nullptr;
    const TFieldOps *Ops = nullptr;
    bool IsSerializable = false;
    SerializableAttribute Serializable;
    bool HasDBFieldName = false;
    QString DBFieldName;
    bool HasConstraints = false;
    RestConstraintsAttribute Constraints{false, false};
    bool NoStore = false;

    void *FieldAddress(const TBaseSerializableObject *object) const
    {
        return Address(const_cast<TBaseSerializableObject *>(object));
    }
};

// What the class-by-name registry and the caches know of a class.
struct TClassInfo
{
    using TFactory = TBaseSerializableObject *(*)();
    using TFieldTable = const std::vector<TFieldDescriptor> &(*)();

    TClassInfo(const QString &AName, const QString &AUnitName, const TClassInfo *AParent, TFactory AFactory,
               TFieldTable AFields)
        : Name(AName), UnitName(AUnitName), Parent(AParent), Factory(AFactory), Fields(AFields)
    {}

    QString Name;
    QString UnitName;
    const TClassInfo *Parent;
    TFactory Factory;
    TFieldTable Fields;

    QString QualifiedName() const { return UnitName + u'.' + Name; }
    bool InheritsFrom(const TClassInfo &AClass) const;
    TBaseSerializableObject *CreateInstance() const { return Factory ? Factory() : nullptr; }

    template <class C> static TBaseSerializableObject *FactoryOf()
    {
        if constexpr (std::is_abstract_v<C>)
            return nullptr;
        else
            return new C();
    }
};

class TBaseSerializableObject
{
public:
    TBaseSerializableObject() = default;
    TBaseSerializableObject(const TBaseSerializableObject &) = delete;
    TBaseSerializableObject &operator=(const TBaseSerializableObject &) = delete;
    virtual ~TBaseSerializableObject() = default;

    static const TClassInfo &StaticClassInfo();
    virtual const TClassInfo &ClassType() const { return StaticClassInfo(); }
    QString ClassName() const { return ClassType().Name; }
    bool InheritsFrom(const TClassInfo &AClass) const { return ClassType().InheritsFrom(AClass); }

protected:
    static const std::vector<TFieldDescriptor> &DeclaredFields();
};

#define SO_CLASS(Name, ParentClass)                                                                                    \
public:                                                                                                                \
    using TInherited = ParentClass;                                                                                    \
    static const TClassInfo &StaticClassInfo();                                                                        \
    const TClassInfo &ClassType() const override                                                                       \
    {                                                                                                                  \
        return StaticClassInfo();                                                                                      \
    }                                                                                                                  \
                                                                                                                       \
protected:                                                                                                             \
    static const std::vector<TFieldDescriptor> &DeclaredFields();                                                      \
                                                                                                                       \
private:

#define SO_FIELDS(Name, Unit, ...)                                                                                     \
    const std::vector<TFieldDescriptor> &Name::DeclaredFields()                                                        \
    {                                                                                                                  \
        using TSelf [[maybe_unused]] = Name;                                                                           \
        static const std::vector<TFieldDescriptor> fields{__VA_ARGS__};                                                \
        return fields;                                                                                                 \
    }                                                                                                                  \
    const TClassInfo &Name::StaticClassInfo()                                                                          \
    {                                                                                                                  \
        static const TClassInfo info(QStringLiteral(#Name), QStringLiteral(Unit),                                      \
                                     &Name::TInherited::StaticClassInfo(), &TClassInfo::FactoryOf<Name>,               \
                                     &Name::DeclaredFields);                                                           \
        return info;                                                                                                   \
    }

#define SO_FIELD(Member, ...)                                                                                          \
    SoFieldDetail::MakeField<&TSelf::Member>(QStringLiteral(#Member) __VA_OPT__(, ) __VA_ARGS__)

// Sets an owned field: the object given is the field's from now on, the previous one is freed.
// Taking a std::unique_ptr makes the hand-over of ownership visible at every call.
template <class T, class U> void SetOwned(T *&AField, std::unique_ptr<U> AValue)
{
    T *previous = std::exchange(AField, AValue.release());
    if (previous != AField)
        delete previous;
}

namespace SoFieldDetail {
template <class V> struct IsUniquePtr : std::false_type
{
};
template <class U> struct IsUniquePtr<std::unique_ptr<U>> : std::true_type
{
};

template <class M> constexpr bool IsOwnedPointer = std::is_pointer_v<M> &&std::is_class_v<std::remove_pointer_t<M>>;

template <class M, class V> void AssignProperty(M &AMember, V &&AValue)
{
    if constexpr (IsOwnedPointer<M>) {
        static_assert(IsUniquePtr<std::remove_cvref_t<V>>::value, "an owned field is set from a std::unique_ptr");
        SetOwned(AMember, std::forward<V>(AValue));
    } else {
        AMember = std::forward<V>(AValue);
    }
}
} // namespace SoFieldDetail

// Read and write access to a field: Name() for reading and changing in place, SetName(v). An
// owned object field is set from a std::unique_ptr only.
#define SO_PROPERTY(Name, Member)                                                                                      \
    auto &Name()                                                                                                       \
    {                                                                                                                  \
        return Member;                                                                                                 \
    }                                                                                                                  \
    const auto &Name() const                                                                                           \
    {                                                                                                                  \
        return Member;                                                                                                 \
    }                                                                                                                  \
    template <class TValue> void Set##Name(TValue &&AValue)                                                            \
    {                                                                                                                  \
        SoFieldDetail::AssignProperty(Member, std::forward<TValue>(AValue));                                           \
    }

// An open file that several readers share: it stays readable when it is renamed or removed
// after it was opened.
struct TSharedFile
{
    QFile File;
    // Readers on different threads (two requests sending the same body) seek and read in turn.
    std::mutex Mutex;
};

// Bytes in memory, or the first bytes of a file that are read only when they are needed: a
// request body reads them while it is sent (Serialize::ToJsonPieces), the JSON text when it is
// made. Read and the changes of the content (Write, SetFromJson) read the file into memory
// first.
class TSerializableStream
{
public:
    TSerializableStream() = default;
    TSerializableStream(const TSerializableStream &) = delete;
    TSerializableStream &operator=(const TSerializableStream &) = delete;
    virtual ~TSerializableStream() = default;

    qint64 Size() const { return FFile ? FFileSize : FData.size(); }
    qint64 Position() const { return FPosition; }
    void SetPosition(qint64 APosition) { FPosition = APosition; }
    // Writes at the position, growing the stream, and advances the position.
    qint64 Write(const void *ABuffer, qint64 ACount);
    qint64 Write(QByteArrayView ABytes) { return Write(ABytes.data(), ABytes.size()); }
    qint64 Read(void *ABuffer, qint64 ACount);
    void Clear();
    // The content; a file's is read now (raises Exception when the file has become shorter).
    QByteArray Bytes() const;

    // The stream stands for the first ASize bytes of AFile, which is open for reading.
    void SetFile(std::shared_ptr<TSharedFile> AFile, qint64 ASize);
    // Opens the file and stands for it at the size it has now. A file whose size reads 0 may
    // still have content (the system's own files) and is read whole now. False, with the
    // file's error in AErrorString and the stream unchanged, when it cannot be opened or read.
    bool SetFile(const QString &AFileName, QString &AErrorString);
    // The file the stream stands for; none when its content lies in memory.
    const std::shared_ptr<TSharedFile> &File() const { return FFile; }
    bool IsFile() const { return FFile != nullptr; }

    // Whole content as Base64 in CR LF-separated lines of 76; the position becomes 0.
    QString GetForJson();
    std::string GetForJsonUtf8();
    // Decodes from the start (characters outside the alphabet are skipped); not truncated
    // first; the position ends at 0.
    void SetFromJson(const QString &AData);
    void SetFromJsonUtf8(const char *AData, std::size_t ALength);

private:
    // Reads the file into memory; from then on the stream holds its bytes itself.
    void LoadFile();

    QByteArray FData;
    qint64 FPosition = 0;
    std::shared_ptr<TSharedFile> FFile;
    qint64 FFileSize = 0;
};

class TSerializableObject : public TBaseSerializableObject
{
    SO_CLASS(TSerializableObject, TBaseSerializableObject)
public:
    TSerializableObject() = default;

    TObjectState ObjectState() const { return FObjectState; }
    void SetObjectState(TObjectState AValue) { FObjectState = AValue; }
    const VMNullable<qint64> &TempID() const { return FTempID; }
    void SetTempID(const VMNullable<qint64> &AValue) { FTempID = AValue; }

    // The value of the first key field, as a 64-bit nullable.
    VMNullable<qint64> KeyFieldValue() const;
    // Copies the first key field of ANewObject into this object's first key field.
    void SetID(const TSerializableObject *ANewObject);

    virtual void DoBeforeSerialize() {}
    virtual void DoBeforeDeserialize() {}
    virtual void DoBeforePatch() {}
    virtual void DoAfterSerialize(TJsonBaseObject &AJSonObject) { (void)AJSonObject; }
    virtual void DoAfterDeserialize(const TJsonObject &AJsonObject) { (void)AJsonObject; }
    virtual void DoAfterPatch(const TJsonObject &AJsonObject) { (void)AJsonObject; }
    // Copies the fields that the JSON form of ASource carries.
    virtual void Assign(const TSerializableObject *ASource);

    // The value of the first field whose JSON key matches (ASCII letter case ignored) as a
    // variant; Null when none does. Raises "Unsupported type" for arrays, objects, streams.
    TVariant GetFieldValue(const QString &AJsonFieldName) const;
    // The value of a property as a variant; the properties of a class are the members of its
    // field tables (own first), named without their leading "F", letter case ignored. An array
    // reads as one text joined by ArrayValueSeparator; a nested object goes to
    // NullableHolderToVariant. Null when there is no such property.
    TVariant GetPropertyValue(const QString &APropertyName) const;
    // ACellValue := the property's object (still owned by this object) when it is a cell value.
    bool GetPropertyCellValue(const QString &APropertyName, TSORestBaseCellValue *&ACellValue) const;
    // An object-valued property as a variant; here none is recognised: "Unsupported value type".
    virtual TVariant NullableHolderToVariant(const TSerializableObject *AObject) const;

    // Adds AWeight times AObject's numbers to this object's (integers rounded, halves to even),
    // skipping key fields, read-only fields and the JSON keys in AExcludedFields. AObject must
    // be of exactly this class, else "Adding type mismatch".
    void AddUpValues(const TSerializableObject *AObject, double AWeight, const QStringList &AExcludedFields);
    // Divides the numbers by ADivider under the same skipping rules; integers are divided by the
    // divider's integer part, so a divider whose integer part is 0 (or a divider of 0) raises
    // EDivByZero before anything changes.
    void DivideValues(double ADivider, const QStringList &AExcludedFields);

    // Walks the object tree against its fields' constraints (the kinds in ACheckTypes gate the
    // required and read-only checks). At the first failure the callback (may be nil) hears of
    // it, APropertyName becomes the failing field's dotted path, and the answer is false. A
    // nil object fails at once.
    static bool ValidateRestConstraints(const TSerializableObject *AObject, QString &APropertyName,
                                        IRestConstraintsValidatorFailCallback *AFailCallback,
                                        TRestConstraintTypes ACheckTypes);

    // Frees the elements (nil ones skipped) and empties the array.
    template <class T> static void FreeObjectArray(QList<T *> &AArray)
    {
        for (T *item : AArray)
            delete item;
        AArray.clear();
    }

private:
    TObjectState FObjectState = osNone;
    VMNullable<qint64> FTempID;
};

// The cached facts of one serialised field.
class TRttiCachedMember
{
public:
    TRttiFieldType ValueType() const { return FValueType; }

protected:
    TRttiFieldType FValueType = rftUnknown;
};

class TRttiCachedField : public TRttiCachedMember
{
public:
    TRttiCachedField(const TFieldDescriptor *ARttiField, const QString &AJsonFieldName, const QString &ADBFieldName,
                     bool AIsKeyField);

    // The key under the option JsonFieldNameCase in force now (the cache keeps every case).
    const QString &JsonFieldName() const { return FJsonFieldNames[CaseIndex()]; }
    // The key as the JSON document holds it.
    const std::string &JsonKey() const { return FJsonKeys[CaseIndex()]; }
    const QString &DBFieldName() const { return FDBFieldName; }
    const TFieldDescriptor *RttiField() const { return FRttiField; }
    bool HasNoStoreAttribute() const { return FHasNoStoreAttribute; }
    void SetHasNoStoreAttribute(bool AValue) { FHasNoStoreAttribute = AValue; }
    bool IsKeyField() const { return FIsKeyField; }
    TJsonDateTimeBehavior JsonDateTimeBehavior() const { return FJsonDateTimeBehavior; }
    void SetJsonDateTimeBehavior(TJsonDateTimeBehavior AValue) { FJsonDateTimeBehavior = AValue; }
    TRestConstraintTypes RestConstraintTypes() const { return FRestConstraintTypes; }
    void SetRestConstraintTypes(TRestConstraintTypes AValue) { FRestConstraintTypes = AValue; }
    const TVariant &RestConstraintMin() const { return FRestConstraintMin; }
    void SetRestConstraintMin(const TVariant &AValue) { FRestConstraintMin = AValue; }
    const TVariant &RestConstraintMax() const { return FRestConstraintMax; }
    void SetRestConstraintMax(const TVariant &AValue) { FRestConstraintMax = AValue; }
    bool HasRestConstraintsAttribute() const { return !FRestConstraintTypes.IsEmpty(); }
    bool RestConstraintsIsRequired() const { return FRestConstraintTypes.Contains(rcRequired); }
    bool RestConstraintsIsReadonly() const { return FRestConstraintTypes.Contains(rcReadonly); }

    void *FieldAddress(const TBaseSerializableObject *AObject) const { return FRttiField->FieldAddress(AObject); }

private:
    static int CaseIndex() { return JsonFieldNameCase == 1 || JsonFieldNameCase == 2 ? JsonFieldNameCase : 0; }

    // The key as derived, with its first letter upper-cased, with it lower-cased.
    QString FJsonFieldNames[3];
    std::string FJsonKeys[3];
    QString FDBFieldName;
    const TFieldDescriptor *FRttiField;
    bool FHasNoStoreAttribute = false;
    bool FIsKeyField = false;
    TJsonDateTimeBehavior FJsonDateTimeBehavior = dtbUseGlobal;
    TRestConstraintTypes FRestConstraintTypes;
    TVariant FRestConstraintMin;
    TVariant FRestConstraintMax;
};

class TRttiFieldCache
{
public:
    explicit TRttiFieldCache(const TClassInfo &AClass);
    const TClassInfo &RttiType() const { return *FRttiType; }
    const std::vector<TRttiCachedField> &SerializableFields() const { return FRttiFieldList; }
    // The class name as the JSON document holds it.
    const std::string &ClassNameUtf8() const { return FClassNameUtf8; }
    // The first field whose JSON name matches, ignoring ASCII letter case.
    bool Find(const QString &AJsonFieldName, const TRttiCachedField *&ACachedField) const;

private:
    const TClassInfo *FRttiType;
    std::string FClassNameUtf8;
    std::vector<TRttiCachedField> FRttiFieldList;
};

// The per-class caches and the class-by-name registry. One re-entrant lock guards both;
// a cache never changes once built, so callers walk it without the lock.
class TRttiCacheList
{
public:
    static const TRttiFieldCache &GetFieldCache(const TBaseSerializableObject *AClass);
    static const TRttiFieldCache &GetFieldCache(const TClassInfo &AClass);
    static const TRttiCachedField *GetKeyField(const TBaseSerializableObject *AClass);
    static const TRttiCachedField *GetKeyField(const TClassInfo &AClass);
    // The class registered under that short name (case-sensitive), or nullptr.
    static const TClassInfo *GetClass(const QString &AClassName);
    // A later class with the same short name replaces an earlier one.
    static void RegisterClass(const TClassInfo &AClass);
    // Every registered class, in registration order.
    static QList<const TClassInfo *> RegisteredClasses();
    // Frees every cache (they are rebuilt on next use). No option change needs it.
    static void ClearCaches();
};

namespace SoFieldDetail {

template <class> struct MemberPointerTraits;
template <class C, class V> struct MemberPointerTraits<V C::*>
{
    using Class = C;
    using Value = V;
};

// Only an enumeration with a fixed underlying type may be list-initialised from an integer.
template <class E>
concept HasFixedUnderlyingType = std::is_enum_v<E> && requires
{
    E{0};
};

template <class V> struct IsQList : std::false_type
{
};
template <class E> struct IsQList<QList<E>> : std::true_type
{
    using Element = E;
};

template <class V> struct IsNullable : std::false_type
{
};
template <class X> struct IsNullable<VMNullable<X>> : std::true_type
{
    using Value = X;
};

template <class X> constexpr TRttiFieldType NullableKind()
{
    if constexpr (std::is_same_v<X, QString>)
        return rftNullableString;
    else if constexpr (std::is_same_v<X, qint64>)
        return rftNullableInt64;
    else if constexpr (std::is_same_v<X, qint32>)
        return rftNullableInteger;
    else if constexpr (std::is_same_v<X, double>)
        return rftNullableDouble;
    else if constexpr (std::is_same_v<X, Currency>)
        return rftNullableCurrency;
    else if constexpr (std::is_same_v<X, TGUID>)
        return rftNullableGuid;
    else if constexpr (std::is_same_v<X, TDateTime>)
        return rftNullableDateTime;
    else if constexpr (std::is_same_v<X, TDate>)
        return rftNullableDate;
    else if constexpr (std::is_same_v<X, TTime>)
        return rftNullableTime;
    else
        return rftNullableBoolean;
}

template <class E> constexpr TArrayElementKind ElementKind()
{
    if constexpr (std::is_pointer_v<E>) {
        using P = std::remove_pointer_t<E>;
        if constexpr (std::is_base_of_v<TSerializableObject, P>)
            return TArrayElementKind::Class;
        else if constexpr (std::is_class_v<P>)
            return TArrayElementKind::Unsupported;
        else
            return TArrayElementKind::Unclassified;
    } else if constexpr (std::is_same_v<E, qint32>)
        return TArrayElementKind::Integer;
    else if constexpr (std::is_same_v<E, qint64>)
        return TArrayElementKind::Int64;
    else if constexpr (std::is_same_v<E, QString> || std::is_same_v<E, QChar>)
        return TArrayElementKind::String;
    else if constexpr (std::is_enum_v<E> || std::is_same_v<E, bool>) {
        static_assert(!std::is_enum_v<E> || HasFixedUnderlyingType<E>,
                      "a serialised enumeration needs a fixed underlying type (enum E : int)");
        return TArrayElementKind::Ordinal;
    } else if constexpr (std::is_same_v<E, TDateTime>)
        return TArrayElementKind::DateTime;
    else if constexpr (std::is_same_v<E, TDate>)
        return TArrayElementKind::Date;
    else if constexpr (std::is_same_v<E, TTime>)
        return TArrayElementKind::Time;
    else if constexpr (std::is_floating_point_v<E>)
        return TArrayElementKind::Float;
    else
        return TArrayElementKind::Unsupported;
}

template <class E> struct ArrayOpsOf
{
    using L = QList<E>;
    static constexpr TArrayElementKind Kind = ElementKind<E>();

    static const TClassInfo *ElementClass()
    {
        if constexpr (Kind == TArrayElementKind::Class)
            return &std::remove_pointer_t<E>::StaticClassInfo();
        else
            return nullptr;
    }
    static qsizetype Count(const void *a) { return static_cast<const L *>(a)->size(); }
    static TSerializableObject *ObjectAt(const void *a, qsizetype i)
    {
        if constexpr (Kind == TArrayElementKind::Class)
            return static_cast<const L *>(a)->at(i);
        else
            return nullptr;
    }
    static TVariant ValueAt(const void *a, qsizetype i)
    {
        const E &e = static_cast<const L *>(a)->at(i);
        if constexpr (Kind == TArrayElementKind::Integer)
            return TVariant(qint32(e));
        else if constexpr (Kind == TArrayElementKind::Int64)
            return TVariant(qint64(e));
        else if constexpr (std::is_same_v<E, QString>)
            return TVariant(e);
        else if constexpr (std::is_same_v<E, QChar>)
            return TVariant(QString(e));
        else if constexpr (Kind == TArrayElementKind::Ordinal)
            return TVariant(qint64(e));
        else if constexpr (Kind == TArrayElementKind::DateTime || Kind == TArrayElementKind::Date ||
                           Kind == TArrayElementKind::Time)
            return TVariant(double(e.Value));
        else if constexpr (Kind == TArrayElementKind::Float)
            return TVariant(double(e));
        else
            return TVariant();
    }
    static void *NewArray() { return new L(); }
    static void DeleteArray(void *a) { delete static_cast<L *>(a); }
    static void Resize(void *a, qsizetype n)
    {
        if constexpr (std::is_default_constructible_v<E>)
            static_cast<L *>(a)->resize(n);
    }
    static void AppendObject(void *a, TSerializableObject *o)
    {
        if constexpr (Kind == TArrayElementKind::Class)
            static_cast<L *>(a)->append(static_cast<E>(o));
    }
    static void AppendValue(void *a, const TVariant &v)
    {
        L &l = *static_cast<L *>(a);
        if constexpr (Kind == TArrayElementKind::Integer)
            l.append(E(v.IntValue()));
        else if constexpr (Kind == TArrayElementKind::Int64)
            l.append(E(v.IntValue()));
        else if constexpr (std::is_same_v<E, QString>)
            l.append(v.TextValue());
        else if constexpr (std::is_same_v<E, QChar>)
            l.append(v.TextValue().isEmpty() ? QChar() : v.TextValue().at(0));
        else if constexpr (std::is_same_v<E, bool>)
            l.append(v.IntValue() != 0);
        else if constexpr (std::is_enum_v<E>)
            l.append(E(v.IntValue()));
        else if constexpr (Kind == TArrayElementKind::DateTime || Kind == TArrayElementKind::Date ||
                           Kind == TArrayElementKind::Time)
            l.append(E(v.DoubleValue()));
        else if constexpr (Kind == TArrayElementKind::Float)
            l.append(E(v.DoubleValue()));
    }
    static void Swap(void *a, void *b) { static_cast<L *>(a)->swap(*static_cast<L *>(b)); }
    static void FreeObjects(void *a)
    {
        if constexpr (Kind == TArrayElementKind::Class) {
            L &l = *static_cast<L *>(a);
            for (E item : l)
                delete item;
            l.clear();
        }
    }

    static const TArrayOps *Ops()
    {
        static const TArrayOps ops{Kind,         &ElementClass, &Count,        &ObjectAt,    &ValueAt, &NewArray,
                                   &DeleteArray, &Resize,       &AppendObject, &AppendValue, &Swap,    &FreeObjects};
        return &ops;
    }
};

template <class V> struct FieldTraits
{
    static constexpr TRttiFieldType Kind()
    {
        if constexpr (std::is_same_v<V, qint32>)
            return rftInteger;
        else if constexpr (std::is_same_v<V, qint64>)
            return rftInt64;
        else if constexpr (std::is_same_v<V, QString>)
            return rftString;
        else if constexpr (std::is_same_v<V, double>)
            return rftFloat;
        else if constexpr (std::is_same_v<V, Currency>)
            return rftCurrency;
        else if constexpr (std::is_same_v<V, TDateTime>)
            return rftDateTime;
        else if constexpr (std::is_same_v<V, TDate>)
            return rftDate;
        else if constexpr (std::is_same_v<V, TTime>)
            return rftTime;
        else if constexpr (std::is_same_v<V, bool>)
            return rftBoolean;
        else if constexpr (std::is_enum_v<V>) {
            static_assert(HasFixedUnderlyingType<V>,
                          "a serialised enumeration needs a fixed underlying type (enum E : int), so every "
                          "ordinal a server sends is a valid value");
            return rftEnumeration;
        } else if constexpr (IsQList<V>::value)
            return rftDynArray;
        else if constexpr (std::is_same_v<V, TGUID>)
            return rftGuid;
        else if constexpr (IsNullable<V>::value)
            return NullableKind<typename IsNullable<V>::Value>();
        else if constexpr (std::is_pointer_v<V>) {
            using P = std::remove_pointer_t<V>;
            if constexpr (std::is_base_of_v<TSerializableObject, P>)
                return rftClass;
            else if constexpr (std::is_base_of_v<TSerializableStream, P>)
                return rftSerializableStream;
            else
                return rftUnknown;
        } else
            return rftUnknown;
    }

    // Pointers to anything but a class carry no type information.
    static constexpr bool HasTypeInfo = !std::is_pointer_v<V> || std::is_class_v<std::remove_pointer_t<V>>;

    static const TFieldOps *Ops()
    {
        static const TFieldOps ops = [] {
            TFieldOps o;
            constexpr TRttiFieldType kind = Kind();
            if constexpr (kind == rftClass) {
                using P = std::remove_pointer_t<V>;
                o.DeclaredClass = [] { return &P::StaticClassInfo(); };
                o.GetObject = [](const void *f) -> TSerializableObject * { return *static_cast<P *const *>(f); };
                o.SetObject = [](void *f, TSerializableObject *obj) { *static_cast<P **>(f) = static_cast<P *>(obj); };
            } else if constexpr (kind == rftSerializableStream) {
                using P = std::remove_pointer_t<V>;
                o.GetStream = [](const void *f) -> TSerializableStream * { return *static_cast<P *const *>(f); };
                o.SetStream = [](void *f, TSerializableStream *s) { *static_cast<P **>(f) = static_cast<P *>(s); };
                o.NewStream = []() -> TSerializableStream * {
                    if constexpr (std::is_default_constructible_v<P> && !std::is_abstract_v<P>)
                        return new P();
                    else
                        return nullptr;
                };
            } else if constexpr (kind == rftEnumeration) {
                o.GetOrdinal = [](const void *f) { return qint64(*static_cast<const V *>(f)); };
                o.SetOrdinal = [](void *f, qint64 v) { *static_cast<V *>(f) = V(v); };
            } else if constexpr (kind == rftDynArray) {
                o.Array = ArrayOpsOf<typename IsQList<V>::Element>::Ops();
            }
            return o;
        }();
        return &ops;
    }
};

inline void ApplyAttribute(TFieldDescriptor &d, const SerializableAttribute &a)
{
    if (!d.IsSerializable) {
        d.IsSerializable = true;
        d.Serializable = a;
    }
}
inline void ApplyAttribute(TFieldDescriptor &d, const DBFieldNameAttribute &a)
{
    if (!d.HasDBFieldName) {
        d.HasDBFieldName = true;
        d.DBFieldName = a.DBFieldName();
    }
}
inline void ApplyAttribute(TFieldDescriptor &d, const RestConstraintsAttribute &a)
{
    if (!d.HasConstraints) {
        d.HasConstraints = true;
        d.Constraints = a;
    }
}
inline void ApplyAttribute(TFieldDescriptor &d, const NoStoreAttribute &)
{
    d.NoStore = true;
}

template <auto M, class... A> TFieldDescriptor MakeField(const QString &AName, const A &...AAttributes)
{
    using Traits = MemberPointerTraits<decltype(M)>;
    using C = typename Traits::Class;
    using V = typename Traits::Value;
    TFieldDescriptor d;
    d.Name = AName;
    d.Kind = FieldTraits<V>::Kind();
    d.HasTypeInfo = FieldTraits<V>::HasTypeInfo;
    d.Address = [](TBaseSerializableObject *o) -> void * { return &(static_cast<C *>(o)->*M); };
    d.Ops = FieldTraits<V>::Ops();
    (ApplyAttribute(d, AAttributes), ...);
    return d;
}

} // namespace SoFieldDetail

// The field kinds without one value type reach a field visitor as one of these handles.
struct TEnumerationFieldRef
{
    void *Field;
    const TFieldOps *Ops;
    qint64 Ordinal() const { return Ops->GetOrdinal(Field); }
    void SetOrdinal(qint64 AValue) const { Ops->SetOrdinal(Field, AValue); }
};

struct TArrayFieldRef
{
    void *Field;
    const TArrayOps *Ops;
};

// An owned nested object.
struct TObjectFieldRef
{
    void *Field;
    const TFieldOps *Ops;
    TSerializableObject *Get() const { return Ops->GetObject(Field); }
    void Set(TSerializableObject *AObject) const { Ops->SetObject(Field, AObject); }
    const TClassInfo &DeclaredClass() const { return *Ops->DeclaredClass(); }
};

// An owned stream.
struct TStreamFieldRef
{
    void *Field;
    const TFieldOps *Ops;
    TSerializableStream *Get() const { return Ops->GetStream(Field); }
    void Set(TSerializableStream *AStream) const { Ops->SetStream(Field, AStream); }
    TSerializableStream *New() const { return Ops->NewStream(); }
};

// rftUnknown and rftNullableUInt64: a field nothing reads or writes.
struct TNoFieldRef
{
};

template <class V> inline constexpr bool IsNullableField = SoFieldDetail::IsNullable<std::remove_cvref_t<V>>::value;

namespace SoFieldDetail {
// One of the ten plain value types (not a handle, not a nullable).
template <class V> inline constexpr bool IsValueField = NullableDetail::IsValueType<std::remove_cvref_t<V>>;
} // namespace SoFieldDetail

// The one place that turns a field's kind into its C++ type: calls AVisitor with the field at
// AField as qint32&, qint64&, QString&, double&, Currency&, TDateTime&, TDate&, TTime&, bool&,
// TGUID& or VMNullable<X>&, or with one of the handles above (as an lvalue too), and answers
// what it answers.
template <class TVisitor>
decltype(auto) VisitValue(TRttiFieldType AKind, void *AField, const TFieldOps *AOps, TVisitor &&AVisitor)
{
    switch (AKind) {
    case rftInteger:
        return AVisitor(*static_cast<qint32 *>(AField));
    case rftInt64:
        return AVisitor(*static_cast<qint64 *>(AField));
    case rftString:
        return AVisitor(*static_cast<QString *>(AField));
    case rftFloat:
        return AVisitor(*static_cast<double *>(AField));
    case rftCurrency:
        return AVisitor(*static_cast<Currency *>(AField));
    case rftDateTime:
        return AVisitor(*static_cast<TDateTime *>(AField));
    case rftDate:
        return AVisitor(*static_cast<TDate *>(AField));
    case rftTime:
        return AVisitor(*static_cast<TTime *>(AField));
    case rftBoolean:
        return AVisitor(*static_cast<bool *>(AField));
    case rftGuid:
        return AVisitor(*static_cast<TGUID *>(AField));
    case rftEnumeration: {
        TEnumerationFieldRef ref{AField, AOps};
        return AVisitor(ref);
    }
    case rftDynArray: {
        TArrayFieldRef ref{AField, AOps->Array};
        return AVisitor(ref);
    }
    case rftClass: {
        TObjectFieldRef ref{AField, AOps};
        return AVisitor(ref);
    }
    case rftSerializableStream: {
        TStreamFieldRef ref{AField, AOps};
        return AVisitor(ref);
    }
    case rftNullableString:
        return AVisitor(*static_cast<VMNullable<QString> *>(AField));
    case rftNullableInt64:
        return AVisitor(*static_cast<VMNullable<qint64> *>(AField));
    case rftNullableInteger:
        return AVisitor(*static_cast<VMNullable<qint32> *>(AField));
    case rftNullableDouble:
        return AVisitor(*static_cast<VMNullable<double> *>(AField));
    case rftNullableCurrency:
        return AVisitor(*static_cast<VMNullable<Currency> *>(AField));
    case rftNullableGuid:
        return AVisitor(*static_cast<VMNullable<TGUID> *>(AField));
    case rftNullableDateTime:
        return AVisitor(*static_cast<VMNullable<TDateTime> *>(AField));
    case rftNullableDate:
        return AVisitor(*static_cast<VMNullable<TDate> *>(AField));
    case rftNullableTime:
        return AVisitor(*static_cast<VMNullable<TTime> *>(AField));
    case rftNullableBoolean:
        return AVisitor(*static_cast<VMNullable<bool> *>(AField));
    case rftNullableUInt64:
    case rftUnknown:
        break;
    }
    TNoFieldRef none;
    return AVisitor(none);
}

// VisitValue for a cached field of AObject.
template <class TVisitor>
decltype(auto) VisitField(const TRttiCachedField &AField, const TBaseSerializableObject *AObject, TVisitor &&AVisitor)
{
    return VisitValue(AField.ValueType(), AField.FieldAddress(AObject), AField.RttiField()->Ops,
                      std::forward<TVisitor>(AVisitor));
}
