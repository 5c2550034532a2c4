/*
 * Gives serializable data objects their runtime type information and the operations built on it.
 * Each class descriptor links to its parent, and TRttiCacheList keeps one field cache per class in
 * process-wide state guarded by a recursive mutex, together with a registry of classes by name.
 * Each cache entry holds a field's JSON names, dataset column name, key flag and REST constraints.
 * TSerializableStream holds its bytes in memory or reads them on demand from a shared file, and
 * converts them to and from Base64 text for JSON. Key access, reading values by name, weighted
 * addition, division and constraint validation each fetch the class's cache first, then reach the
 * typed value through VisitField.
 */
#include "uSOClasses.h"

#include "Base64Lines.h"
#include "RestServer.CellStyles.h"

#include <QHash>
#include <QMutexLocker>
#include <QRecursiveMutex>

#include <cmath>
#include <cstring>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace {

// Max = 0 means no maximum; a pair with Min >= Max (Max not 0) gives neither bound.
template <class T> TRestConstraintTypes ConstraintTypes(T AMin, T AMax, bool AIsRequired, bool AIsReadonly)
{
    TRestConstraintTypes types;
    // For example, (1, 10) gives rcMin and rcMax, (5, 0) gives rcMin only, and (10, 5) gives
    // neither.
    if (AMin < AMax || AMax == 0)
        types.Include(rcMin);
    if (AMax != 0 && AMin < AMax)
        types.Include(rcMax);
    if (AIsRequired)
        types.Include(rcRequired);
    if (AIsReadonly)
        types.Include(rcReadonly);
    return types;
}

} // namespace

RestConstraintsAttribute::RestConstraintsAttribute(qint32 AMin, qint32 AMax, bool AIsRequired, bool AIsReadonly)
    : FMin(AMin), FMax(AMax), FRestConstraintTypes(ConstraintTypes(AMin, AMax, AIsRequired, AIsReadonly))
{}

RestConstraintsAttribute::RestConstraintsAttribute(double AMin, double AMax, bool AIsRequired, bool AIsReadonly)
    : FMin(AMin), FMax(AMax), FRestConstraintTypes(ConstraintTypes(AMin, AMax, AIsRequired, AIsReadonly))
{}

// Neither rcMin nor rcMax is included, so the stored 1 and 0 never take part in a check.
RestConstraintsAttribute::RestConstraintsAttribute(bool AIsRequired, bool AIsReadonly) : FMin(1), FMax(0)
{
    if (AIsRequired)
        FRestConstraintTypes.Include(rcRequired);
    if (AIsReadonly)
        FRestConstraintTypes.Include(rcReadonly);
}

bool TClassInfo::InheritsFrom(const TClassInfo &AClass) const
{
    // Starts at this class itself, so a class counts as inheriting from itself. Classes compare by
    // descriptor address, not by name.
    for (const TClassInfo *c = this; c; c = c->Parent)
        if (c == &AClass)
            return true;
    return false;
}

// The root class declares no fields of its own; the empty list is shared by every caller.
const std::vector<TFieldDescriptor> &TBaseSerializableObject::DeclaredFields()
{
    static const std::vector<TFieldDescriptor> none;
    return none;
}

const TClassInfo &TBaseSerializableObject::StaticClassInfo()
{
    // The null parent ends every walk up the Parent chain, in InheritsFrom, the field cache and
    // FindProperty alike.
    static const TClassInfo info(u"TBaseSerializableObject"_s, u"uSOClasses"_s, nullptr, nullptr,
                                 &TBaseSerializableObject::DeclaredFields);
    return info;
}

SO_FIELDS(TSerializableObject, "uSOClasses")

// Streams

namespace {

// The first ASize bytes of a file; Exception when it has become shorter or cannot be read.
QByteArray ReadSharedFile(TSharedFile &AFile, qint64 ASize)
{
    QByteArray bytes(ASize, Qt::Uninitialized);
    // The shared file can back several streams, so the seek and the read must happen under its
    // lock to keep another reader from moving the position between them.
    std::lock_guard<std::mutex> lock(AFile.Mutex);
    // Always reads from the file's start, whatever the stream's own position.
    if (!AFile.File.seek(0) || AFile.File.read(bytes.data(), ASize) != ASize)
        throw Exception(u"The file \"%1\" could not be read to the end of its stream"_s.arg(AFile.File.fileName()));
    return bytes;
}

} // namespace

// Turns a file-backed stream into a memory one: the bytes are copied in and the file reference is
// dropped. It does nothing when the stream is already in memory.
void TSerializableStream::LoadFile()
{
    if (!FFile)
        return;
    FData = ReadSharedFile(*FFile, FFileSize);
    FFile.reset();
    FFileSize = 0;
}

qint64 TSerializableStream::Write(const void *ABuffer, qint64 ACount)
{
    // A position before the start moves nothing; one past the end leaves a gap of zero
    // bytes, never of stale memory.
    if (ACount <= 0 || FPosition < 0)
        return 0;
    // The file's bytes must be in FData before any byte changes, otherwise the write would land on
    // an empty buffer.
    LoadFile();
    // For example, with 4 bytes held, position 6 and a count of 2, the data grows to 8 bytes and
    // bytes 4 and 5 are zero.
    if (FPosition + ACount > FData.size())
        FData.resize(FPosition + ACount, '\0');
    std::memcpy(FData.data() + FPosition, ABuffer, size_t(ACount));
    FPosition += ACount;
    return ACount;
}

qint64 TSerializableStream::Read(void *ABuffer, qint64 ACount)
{
    if (FPosition < 0)
        return 0;
    LoadFile();
    // The count is clamped to what lies past the position. With 10 bytes, position 8 and a request
    // for 5, it reads 2; at or past the end it reads 0.
    const qint64 n = std::max<qint64>(0, std::min(ACount, FData.size() - FPosition));
    if (n > 0)
        std::memcpy(ABuffer, FData.constData() + FPosition, size_t(n));
    FPosition += n;
    return n;
}

void TSerializableStream::Clear()
{
    FData.clear();
    FFile.reset();
    FFileSize = 0;
    FPosition = 0;
}

// Being const, it reads a file-backed stream again on every call instead of keeping the bytes, and
// can throw like ReadSharedFile.
QByteArray TSerializableStream::Bytes() const
{
    return FFile ? ReadSharedFile(*FFile, FFileSize) : FData;
}

void TSerializableStream::SetFile(std::shared_ptr<TSharedFile> AFile, qint64 ASize)
{
    FData.clear();
    FFile = std::move(AFile);
    // A negative size counts as 0, and without a file the size is always 0.
    FFileSize = FFile ? std::max<qint64>(ASize, 0) : 0;
    FPosition = 0;
}

// On failure AErrorString is set and the stream keeps its former content.
bool TSerializableStream::SetFile(const QString &AFileName, QString &AErrorString)
{
    auto file = std::make_shared<TSharedFile>();
    file->File.setFileName(AFileName);
    if (!file->File.open(QIODevice::ReadOnly)) {
        AErrorString = file->File.errorString();
        return false;
    }
    // A file that reports a positive size is read lazily; it stays open, held by the shared
    // reference, until the stream loads or drops it.
    if (const qint64 size = file->File.size(); size > 0) {
        SetFile(std::move(file), size);
        return true;
    }
    // A size of 0 can come from an empty file or from one whose size is not known ahead, so the
    // whole content is read now and the read error is checked.
    QByteArray content = file->File.readAll();
    if (file->File.error() != QFileDevice::NoError) {
        AErrorString = file->File.errorString();
        return false;
    }
    // Clear drops any earlier file and resets the position before the read bytes take the buffer's
    // place.
    Clear();
    FData = std::move(content);
    return true;
}

// Encodes straight from the file when the stream is file-backed, so no copy is kept in FData. The
// position goes back to the start.
std::string TSerializableStream::GetForJsonUtf8()
{
    FPosition = 0;
    return Base64Lines::Encode(Bytes());
}

QString TSerializableStream::GetForJson()
{
    FPosition = 0;
    return QString::fromLatin1(Base64Lines::EncodeToByteArray(Bytes()));
}

void TSerializableStream::SetFromJsonUtf8(const char *AData, std::size_t ALength)
{
    FPosition = 0;
    // When the stream is not empty, the decoded bytes are written from position 0. They overwrite
    // the start and keep any longer tail: 10 held bytes and 4 decoded leave the last 6 as they
    // were.
    QByteArray decoded = Base64Lines::Decode(AData, ALength);
    // An empty stream (the reader's case) takes the decoded bytes without a second copy.
    if (Size() == 0) {
        Clear();
        FData = std::move(decoded);
    } else
        Write(decoded);
    FPosition = 0;
}

void TSerializableStream::SetFromJson(const QString &AData)
{
    // Base64 text is ASCII, so the Latin-1 conversion keeps every character.
    const QByteArray latin = AData.toLatin1();
    SetFromJsonUtf8(latin.constData(), std::size_t(latin.size()));
}

// Cache

TRttiCachedField::TRttiCachedField(const TFieldDescriptor *ARttiField, const QString &AJsonFieldName,
                                   const QString &ADBFieldName, bool AIsKeyField)
    : FDBFieldName(ADBFieldName), FRttiField(ARttiField), FIsKeyField(AIsKeyField)
{
    FValueType = ARttiField->Kind;
    // Index 0 holds the name as given, 1 the name with its first letter upper case, 2 the name
    // with its first letter lower case. For example, "userId" gives "userId", "UserId", "userId".
    for (int nameCase = 0; nameCase < 3; ++nameCase) {
        QString key = AJsonFieldName;
        if (!key.isEmpty() && nameCase == 1)
            key[0] = key[0].toUpper();
        else if (!key.isEmpty() && nameCase == 2)
            key[0] = key[0].toLower();
        FJsonFieldNames[nameCase] = key;
        // The same names as std::string (UTF-8) for lookups on the UTF-8 side of the JSON code.
        FJsonKeys[nameCase] = key.toStdString();
    }
}

TRttiFieldCache::TRttiFieldCache(const TClassInfo &AClass)
    : FRttiType(&AClass), FClassNameUtf8(AClass.Name.toStdString())
{
    // Walks from the class up to the root, so a class's own fields come before inherited ones, and
    // that order is the order of SerializableFields.
    for (const TClassInfo *c = &AClass; c; c = c->Parent) {
        for (const TFieldDescriptor &d : c->Fields()) {
            // A descriptor without type info aborts building the whole cache.
            if (!d.HasTypeInfo)
                throw Exception(d.Name + u" does not contain RTTI info."_s);
            if (!d.IsSerializable)
                continue;
            QString key = d.Serializable.JSonFieldName();
            // Without an explicit JSON name the field's name minus its first character is used,
            // for example "FName" gives "Name".
            if (key.isEmpty())
                key = d.Name.mid(1);
            TRttiCachedField field(&d, key, d.HasDBFieldName ? d.DBFieldName : QString(), d.Serializable.IsKeyField());
            if (d.HasConstraints) {
                field.SetRestConstraintTypes(d.Constraints.RestConstraintTypes());
                field.SetRestConstraintMin(d.Constraints.Min());
                field.SetRestConstraintMax(d.Constraints.Max());
            } else {
                // Fields without constraints still get integer 0 bounds, so RestConstraintMin and
                // RestConstraintMax always hold a variant.
                field.SetRestConstraintMin(TVariant(qint32(0)));
                field.SetRestConstraintMax(TVariant(qint32(0)));
            }
            FRttiFieldList.push_back(std::move(field));
        }
    }
}

// Ignores case for ASCII letters only, by moving a to z down by 32. "Name" matches "nAME", but
// accented letters must match exactly.
static bool SameAsciiText(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'a' && x <= u'z')
            x = char16_t(x - 32);
        if (y >= u'a' && y <= u'z')
            y = char16_t(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

bool TRttiFieldCache::Find(const QString &AJsonFieldName, const TRttiCachedField *&ACachedField) const
{
    // A linear search by the name at index 0. The first match wins, so an own field hides an
    // inherited one with the same name.
    for (const TRttiCachedField &f : FRttiFieldList) {
        if (SameAsciiText(f.JsonFieldName(), AJsonFieldName)) {
            ACachedField = &f;
            return true;
        }
    }
    ACachedField = nullptr;
    return false;
}

namespace {

struct CacheState
{
    // Recursive because GetKeyField holds the lock while it calls GetFieldCache, which takes it
    // again.
    QRecursiveMutex Lock;
    // Caches are reached through unique_ptr so their addresses stay put when the map rehashes.
    // Only ClearCaches destroys them, and a reference taken before that must not be used
    // afterwards.
    std::unordered_map<const TClassInfo *, std::unique_ptr<TRttiFieldCache>> FieldCaches;
    QHash<QString, const TClassInfo *> Registry;
    // Registration order; a name registered again moves to the end.
    QList<const TClassInfo *> Order;
};

CacheState &State()
{
    // A function-local static, built on the first call from any thread.
    static CacheState state;
    return state;
}

} // namespace

const TRttiFieldCache &TRttiCacheList::GetFieldCache(const TClassInfo &AClass)
{
    CacheState &s = State();
    QMutexLocker locker(&s.Lock);
    // A class's cache is built on its first request and reused afterwards. If the build throws,
    // nothing is stored and the next request tries again.
    auto it = s.FieldCaches.find(&AClass);
    if (it == s.FieldCaches.end())
        it = s.FieldCaches.emplace(&AClass, std::make_unique<TRttiFieldCache>(AClass)).first;
    return *it->second;
}

const TRttiFieldCache &TRttiCacheList::GetFieldCache(const TBaseSerializableObject *AClass)
{
    return GetFieldCache(AClass->ClassType());
}

const TRttiCachedField *TRttiCacheList::GetKeyField(const TClassInfo &AClass)
{
    QMutexLocker locker(&State().Lock);
    // Returns the first key field in cache order, so an own key field wins over an inherited one.
    for (const TRttiCachedField &f : GetFieldCache(AClass).SerializableFields())
        if (f.IsKeyField())
            return &f;
    return nullptr;
}

const TRttiCachedField *TRttiCacheList::GetKeyField(const TBaseSerializableObject *AClass)
{
    return GetKeyField(AClass->ClassType());
}

const TClassInfo *TRttiCacheList::GetClass(const QString &AClassName)
{
    CacheState &s = State();
    QMutexLocker locker(&s.Lock);
    // Null for a name that was never registered.
    return s.Registry.value(AClassName, nullptr);
}

void TRttiCacheList::RegisterClass(const TClassInfo &AClass)
{
    CacheState &s = State();
    QMutexLocker locker(&s.Lock);
    // A second class under the same name replaces the first in the registry and in the order list.
    if (const TClassInfo *old = s.Registry.value(AClass.Name, nullptr))
        s.Order.removeOne(old);
    s.Registry.insert(AClass.Name, &AClass);
    s.Order.append(&AClass);
}

QList<const TClassInfo *> TRttiCacheList::RegisteredClasses()
{
    CacheState &s = State();
    QMutexLocker locker(&s.Lock);
    // Returns a copy taken under the lock, so later registrations do not change it.
    return s.Order;
}

void TRttiCacheList::ClearCaches()
{
    CacheState &s = State();
    QMutexLocker locker(&s.Lock);
    s.FieldCaches.clear();
}

// Key fields

namespace {

// The kinds a key field may have: integers and texts, plain or nullable.
template <class V>
constexpr bool IsKeyValue = std::is_same_v<V, qint32> || std::is_same_v<V, qint64> || std::is_same_v<V, QString>;
template <class V> struct TKeyKind : std::bool_constant<IsKeyValue<V>>
{
};
// A nullable counts as a key kind when its value type does.
template <class X> struct TKeyKind<VMNullable<X>> : std::bool_constant<IsKeyValue<X>>
{
};
template <class V> constexpr bool IsKeyKind = TKeyKind<V>::value;

} // namespace

VMNullable<qint64> TSerializableObject::KeyFieldValue() const
{
    const TRttiCachedField *key = TRttiCacheList::GetKeyField(this);
    if (!key)
        return VMNullable<qint64>();
    // The lambda is compiled for every field kind, but it throws only when the key field's actual
    // kind is neither an integer nor a nullable integer; a text key raises here as well.
    return VisitField(*key, this, [](auto &v) -> VMNullable<qint64> {
        using V = std::remove_cvref_t<decltype(v)>;
        if constexpr (std::is_same_v<V, qint32> || std::is_same_v<V, qint64>)
            return qint64(v);
        // A null Integer key gives null, as an Int64 key does.
        else if constexpr (std::is_same_v<V, VMNullable<qint32>> || std::is_same_v<V, VMNullable<qint64>>)
            return v.HasValue() ? VMNullable<qint64>(qint64(v.Value())) : VMNullable<qint64>();
        else
            throw Exception(u"Invalid Key Field Type"_s);
    });
}

// Copies the key value of ANewObject into this object's key field, and does nothing when either
// class lacks a key field.
void TSerializableObject::SetID(const TSerializableObject *ANewObject)
{
    const TRttiCachedField *source = TRttiCacheList::GetKeyField(ANewObject);
    if (!source)
        return;
    const TRttiCachedField *target = TRttiCacheList::GetKeyField(this);
    if (!target)
        return;
    const TVariant value = VisitField(*source, ANewObject, [](auto &v) -> TVariant {
        using V = std::remove_cvref_t<decltype(v)>;
        if constexpr (IsKeyValue<V>)
            return TVariant(v);
        else if constexpr (IsKeyKind<V>)
            return v.AsVariant();
        else
            throw EInvalidCast();
    });
    VisitField(*target, this, [&value](auto &v) {
        using V = std::remove_cvref_t<decltype(v)>;
        // A plain target takes the kind's default when the source key is null, so a null Int64 key
        // gives 0 here, while a nullable target stays null.
        if constexpr (IsKeyValue<V>)
            v = VMNullable<V>::FromVariant(value).GetValueOrDefault();
        else if constexpr (IsKeyKind<V>)
            v = V::FromVariant(value);
        else
            throw EInvalidCast();
    });
}

// Values, arithmetic and constraints

namespace {

// A field's value as a variant: the date kinds as plain numbers, enumerations as their ordinal,
// GUIDs as braced text, nullables in their own variant form.
TVariant ValueAsVariant(TRttiFieldType AKind, void *AField, const TFieldOps *AOps)
{
    // Any kind not listed below raises "Unsupported type".
    return VisitValue(AKind, AField, AOps, [](auto &v) -> TVariant {
        using V = std::remove_cvref_t<decltype(v)>;
        if constexpr (IsNullableField<V>)
            return v.AsVariant();
        else if constexpr (std::is_same_v<V, TDateTime> || std::is_same_v<V, TDate> || std::is_same_v<V, TTime>)
            return TVariant(v.Value);
        else if constexpr (std::is_same_v<V, TGUID>)
            return TVariant(v.ToString());
        else if constexpr (std::is_same_v<V, TEnumerationFieldRef>)
            return TVariant(v.Ordinal());
        else if constexpr (SoFieldDetail::IsValueField<V>)
            return TVariant(v);
        else
            throw Exception(u"Unsupported type"_s);
    });
}

// The elements of an array as one text: each after the separator once the text is not empty;
// integers in decimal, numbers (the date kinds too) as the locale writes them, texts as they
// are. Elements of other kinds add no text.
QString ArrayAsText(const TArrayFieldRef &AArray)
{
    const TArrayOps &ops = *AArray.Ops;
    QString text;
    for (qsizetype i = 0; i < ops.Count(AArray.Field); ++i) {
        // The separator depends on the text so far, not on the index: ["", "a"] gives "a", and
        // ["1", "2"] gives "1", the separator, then "2".
        if (!text.isEmpty())
            text += ArrayValueSeparator;
        switch (ops.ElementKind) {
        case TArrayElementKind::Integer:
        case TArrayElementKind::Int64:
            text += QString::number(ops.ValueAt(AArray.Field, i).IntValue());
            break;
        case TArrayElementKind::Float:
        case TArrayElementKind::DateTime:
        case TArrayElementKind::Date:
        case TArrayElementKind::Time:
            text += NullableDetail::FloatText(ops.ValueAt(AArray.Field, i).DoubleValue());
            break;
        case TArrayElementKind::String:
            text += ops.ValueAt(AArray.Field, i).TextValue();
            break;
        default:
            break;
        }
    }
    return text;
}

// The first member of the class's field tables (own first) with that property name.
const TFieldDescriptor *FindProperty(const TClassInfo &AClass, const QString &APropertyName)
{
    // Walks every declared field, serializable or not, and compares the name without its first
    // character, ignoring case by Unicode rules, unlike the ASCII comparison used for JSON names.
    for (const TClassInfo *c = &AClass; c; c = c->Parent)
        for (const TFieldDescriptor &d : c->Fields())
            if (QStringView(d.Name).mid(1).compare(APropertyName, Qt::CaseInsensitive) == 0)
                return &d;
    return nullptr;
}

// Fields AddUpValues and DivideValues leave alone.
bool IsSkipped(const TRttiCachedField &AField, const QStringList &AExcludedFields)
{
    // Excluded names must match the JSON name exactly, case included.
    return AField.IsKeyField() || AField.RestConstraintsIsReadonly() ||
           AExcludedFields.contains(AField.JsonFieldName(), Qt::CaseSensitive);
}

// The numbers the arithmetic works on; integers are rounded, halves to even.
template <class V> constexpr bool IsIntegerValue = std::is_same_v<V, qint32> || std::is_same_v<V, qint64>;
// Dates, enumerations and texts are not numbers here, so the arithmetic leaves them as they are.
template <class V> constexpr bool IsFloatValue = std::is_same_v<V, double> || std::is_same_v<V, Currency>;
template <class V> constexpr bool IsNumber = IsIntegerValue<V> || IsFloatValue<V>;

bool IsIntegerKind(TRttiFieldType AKind)
{
    return AKind == rftInteger || AKind == rftInt64 || AKind == rftNullableInteger || AKind == rftNullableInt64;
}

double AsDouble(double AValue)
{
    return AValue;
}
double AsDouble(Currency AValue)
{
    return AValue.ToDouble();
}

// S + AWeight * O in extended precision, so 64-bit integers and currencies stay exact.
template <class V> V AddScaled(V S, V O, double AWeight)
{
    // Rounds by the current rounding mode, halves to even by default. For example, S = 10, O = 3
    // and a weight of 0.5 give 11.5, which rounds to 12.
    if constexpr (IsIntegerValue<V>)
        return V(std::llrintl(static_cast<long double>(S) + static_cast<long double>(AWeight) * O));
    else if constexpr (std::is_same_v<V, Currency>)
        return Currency::FromRaw(
            std::llrintl(static_cast<long double>(S.Value) + static_cast<long double>(AWeight) * O.Value));
    else
        return S + AWeight * O;
}

// Integers by the divider's integer part, truncating towards zero (without the overflow of the
// lowest value divided by -1; a divisor beyond 64 bits leaves 0), the others by the divider.
template <class V> V Divided(V AValue, double ADivider, double AIntegerPart)
{
    if constexpr (IsIntegerValue<V>) {
        // The check comes before the conversion to qint64, because converting a value outside that
        // range is undefined.
        if (AIntegerPart >= 9223372036854775807.0 || AIntegerPart < -9223372036854775807.0)
            return 0;
        const qint64 divisor = qint64(AIntegerPart);
        // Negates through the unsigned type, so the lowest value stays the lowest value instead of
        // overflowing.
        if (divisor == -1)
            return V(0 - std::make_unsigned_t<V>(AValue));
        // For example, 7 divided by 2.9 uses 2 and gives 3, and -7 by 2 gives -3.
        return V(AValue / divisor);
    } else if constexpr (std::is_same_v<V, Currency>) {
        // The raw currency value is divided by the full divider and rounded back, so 2.9 is not
        // cut to 2 here.
        return Currency::FromRaw(std::llrintl(static_cast<long double>(AValue.Value) / ADivider));
    } else {
        return AValue / ADivider;
    }
}

// A bound read as an integer: integers as they are, numbers rounded halves to even.
qint64 BoundAsInteger(const TVariant &ABound)
{
    // With the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
    return ABound.IsInteger() ? ABound.IntValue() : std::llrint(ABound.NumberAsDouble());
}

// Validates an object depth-first and stops at the first failure. It reports that failure through
// the optional callback and leaves its dotted path in the caller's path.
class TConstraintWalk
{
public:
    TConstraintWalk(IRestConstraintsValidatorFailCallback *ACallback, TRestConstraintTypes AChecks)
        : FCallback(ACallback), FChecks(AChecks)
    {}

    bool Object(const TSerializableObject *AObject, QString &APath)
    {
        // A nil object fails: a nil root here, and nil array elements are skipped before they
        // reach this point.
        if (!AObject) {
            if (FCallback)
                FCallback->NilObjectFailed();
            return false;
        }
        for (const TRttiCachedField &f : TRttiCacheList::GetFieldCache(AObject).SerializableFields()) {
            // Only arrays, nested objects and constrained fields are visited; an array or object
            // without constraints is still entered so its contents are checked.
            if (f.ValueType() != rftDynArray && f.ValueType() != rftClass && !f.HasRestConstraintsAttribute())
                continue;
            // For example, a field "Street" inside "Address" gives the path "Address.Street".
            QString path = APath.isEmpty() ? f.JsonFieldName() : APath + u'.' + f.JsonFieldName();
            if (!Field(f, AObject, path)) {
                APath = path;
                return false;
            }
        }
        return true;
    }

private:
    // A check applies only when the caller asked for it and the field declares it.
    bool Checked(const TRttiCachedField &AField, TRestConstraintType AType) const
    {
        return FChecks.Contains(AType) && AField.RestConstraintTypes().Contains(AType);
    }

    // Callers name the template arguments explicitly, so the arguments match the callback's
    // parameter types instead of being deduced from the values passed. The result is always false,
    // so callers can return it directly.
    template <class... A> bool Fail(void (IRestConstraintsValidatorFailCallback::*AReport)(A...), A... AArgs)
    {
        if (FCallback)
            (FCallback->*AReport)(AArgs...);
        return false;
    }

    // The bounds follow the field's own rcMin and rcMax alone.
    template <class X>
    bool Bounds(const X &AValue, TRestConstraintTypes AOwn, const TVariant &AMin, const TVariant &AMax,
                const QString &APath)
    {
        using C = IRestConstraintsValidatorFailCallback;
        if constexpr (IsIntegerValue<X>) {
            if (AOwn.Contains(rcMin) && qint64(AValue) < BoundAsInteger(AMin))
                return Fail<const QString &, qint32>(&C::IntegerMinFailed, APath, qint32(BoundAsInteger(AMin)));
            if (AOwn.Contains(rcMax) && qint64(AValue) > BoundAsInteger(AMax))
                return Fail<const QString &, qint32>(&C::IntegerMaxFailed, APath, qint32(BoundAsInteger(AMax)));
        } else if constexpr (std::is_same_v<X, QString>) {
            // A text's length is counted in UTF-16 units.
            if (AOwn.Contains(rcMin) && AValue.size() < BoundAsInteger(AMin))
                return Fail<const QString &, qint32>(&C::TextMinLengthFailed, APath, qint32(BoundAsInteger(AMin)));
            if (AOwn.Contains(rcMax) && AValue.size() > BoundAsInteger(AMax))
                return Fail<const QString &, qint32>(&C::TextMaxLengthFailed, APath, qint32(BoundAsInteger(AMax)));
        } else if constexpr (IsFloatValue<X>) {
            if (AOwn.Contains(rcMin) && AsDouble(AValue) < AMin.NumberAsDouble())
                return Fail<const QString &, double>(&C::FloatMinFailed, APath, AMin.NumberAsDouble());
            if (AOwn.Contains(rcMax) && AsDouble(AValue) > AMax.NumberAsDouble())
                return Fail<const QString &, double>(&C::FloatMaxFailed, APath, AMax.NumberAsDouble());
        }
        return true;
    }

    // APath comes in as this field's path and, on failure, holds the failing path.
    bool Field(const TRttiCachedField &AField, const TSerializableObject *AObject, QString &APath)
    {
        using C = IRestConstraintsValidatorFailCallback;
        const TRestConstraintTypes own = AField.RestConstraintTypes();
        const TVariant &min = AField.RestConstraintMin();
        const TVariant &max = AField.RestConstraintMax();
        return VisitField(AField, AObject, [&](auto &v) -> bool {
            using V = std::remove_cvref_t<decltype(v)>;
            if constexpr (std::is_same_v<V, TArrayFieldRef>) {
                const qsizetype count = v.Ops->Count(v.Field);
                if (Checked(AField, rcRequired) && count == 0)
                    return Fail<const QString &>(&C::RequiredFailed, APath);
                if (Checked(AField, rcReadonly) && count > 0)
                    return Fail<const QString &>(&C::ReadonlyFailed, APath);
                // Unlike scalar bounds, array counts are checked only when the caller asked for
                // rcMin or rcMax too.
                if (Checked(AField, rcMin) && count < BoundAsInteger(min))
                    return Fail<const QString &, qint32>(&C::ArrayMinFailed, APath, qint32(BoundAsInteger(min)));
                if (Checked(AField, rcMax) && count > BoundAsInteger(max))
                    return Fail<const QString &, qint32>(&C::ArrayMaxFailed, APath, qint32(BoundAsInteger(max)));
                if (v.Ops->ElementKind != TArrayElementKind::Class)
                    return true;
                // Elements are validated under the array's path, without an index.
                for (qsizetype i = 0; i < count; ++i) {
                    if (const TSerializableObject *element = v.Ops->ObjectAt(v.Field, i)) {
                        // Each element starts from the array's own path, so the path is only
                        // extended when that element fails.
                        QString path = APath;
                        if (!Object(element, path)) {
                            APath = path;
                            return false;
                        }
                    }
                }
                return true;
            } else if constexpr (std::is_same_v<V, TObjectFieldRef>) {
                const TSerializableObject *nested = v.Get();
                if (Checked(AField, rcRequired) && !nested)
                    return Fail<const QString &>(&C::RequiredFailed, APath);
                if (Checked(AField, rcReadonly) && nested)
                    return Fail<const QString &>(&C::ReadonlyFailed, APath);
                // A nested object is walked under its field's path, so its fields read like
                // "Parent.Child".
                return !nested || Object(nested, APath);
            } else {
                if constexpr (IsNullableField<V>) {
                    if (Checked(AField, rcRequired) && !v.HasValue())
                        return Fail<const QString &>(&C::RequiredFailed, APath);
                    if (Checked(AField, rcReadonly) && v.HasValue())
                        return Fail<const QString &>(&C::ReadonlyFailed, APath);
                    // Bounds apply only to a set value; a null value passes unless rcRequired is
                    // checked.
                    return !v.HasValue() || Bounds(v.Value(), own, min, max, APath);
                } else if constexpr (SoFieldDetail::IsValueField<V>) {
                    // Plain values are never checked for rcRequired or rcReadonly, only for their
                    // bounds.
                    return Bounds(v, own, min, max, APath);
                } else {
                    return true;
                }
            }
        });
    }

    IRestConstraintsValidatorFailCallback *FCallback;
    TRestConstraintTypes FChecks;
};

} // namespace

TVariant TSerializableObject::GetFieldValue(const QString &AJsonFieldName) const
{
    const TRttiCachedField *field = nullptr;
    // Looks the name up among the serializable fields, ignoring ASCII case; an unknown name gives
    // a null variant.
    if (!TRttiCacheList::GetFieldCache(this).Find(AJsonFieldName, field))
        return TVariant::Null();
    return ValueAsVariant(field->ValueType(), field->FieldAddress(this), field->RttiField()->Ops);
}

TVariant TSerializableObject::GetPropertyValue(const QString &APropertyName) const
{
    const TFieldDescriptor *property = FindProperty(ClassType(), APropertyName);
    if (!property)
        return TVariant::Null();
    void *value = property->FieldAddress(this);
    // An array property reads as one text (see ArrayAsText), and an object property goes through
    // NullableHolderToVariant.
    if (property->Kind == rftDynArray)
        return TVariant(ArrayAsText(TArrayFieldRef{value, property->Ops->Array}));
    if (property->Kind == rftClass)
        return NullableHolderToVariant(property->Ops->GetObject(value));
    return ValueAsVariant(property->Kind, value, property->Ops);
}

bool TSerializableObject::GetPropertyCellValue(const QString &APropertyName, TSORestBaseCellValue *&ACellValue) const
{
    ACellValue = nullptr;
    const TFieldDescriptor *property = FindProperty(ClassType(), APropertyName);
    if (!property || property->Kind != rftClass)
        return false;
    TSerializableObject *object = property->Ops->GetObject(property->FieldAddress(this));
    // The InheritsFrom check is what makes the static_cast below valid.
    if (!object || !object->InheritsFrom(TSORestBaseCellValue::StaticClassInfo()))
        return false;
    ACellValue = static_cast<TSORestBaseCellValue *>(object);
    return true;
}

// This implementation throws for any argument, nil included.
TVariant TSerializableObject::NullableHolderToVariant(const TSerializableObject *) const
{
    throw Exception(u"Unsupported value type"_s);
}

void TSerializableObject::AddUpValues(const TSerializableObject *AObject, double AWeight,
                                      const QStringList &AExcludedFields)
{
    // The classes must be exactly the same; a descendant or an ancestor is refused.
    if (!AObject || &AObject->ClassType() != &ClassType())
        throw Exception(u"Adding type mismatch"_s);
    for (const TRttiCachedField &f : TRttiCacheList::GetFieldCache(this).SerializableFields()) {
        if (IsSkipped(f, AExcludedFields))
            continue;
        const void *other = f.FieldAddress(AObject);
        VisitField(f, this, [AWeight, other](auto &v) {
            using V = std::remove_cvref_t<decltype(v)>;
            if constexpr (IsNumber<V>) {
                v = AddScaled(v, *static_cast<const V *>(other), AWeight);
            } else if constexpr (IsNullableField<V>) {
                // Only a set value adds, and it sets this one.
                if constexpr (IsNumber<typename V::ValueType>) {
                    const V &o = *static_cast<const V *>(other);
                    // A null value here counts as 0. For example, a null value with the other at 5
                    // and a weight of 2 becomes 10, and a null other leaves this value as it was.
                    if (o.HasValue())
                        v = AddScaled(v.GetValueOrDefault(), o.Value(), AWeight);
                }
            }
        });
    }
}

void TSerializableObject::DivideValues(double ADivider, const QStringList &AExcludedFields)
{
    const TRttiFieldCache &cache = TRttiCacheList::GetFieldCache(this);
    // True for fields that will change: numbers, and nullable numbers only when set; skipped
    // fields are never included.
    const auto divides = [this, &AExcludedFields](const TRttiCachedField &AField) {
        if (IsSkipped(AField, AExcludedFields))
            return false;
        return VisitField(AField, this, [](auto &v) -> bool {
            using V = std::remove_cvref_t<decltype(v)>;
            if constexpr (IsNullableField<V>)
                return IsNumber<typename V::ValueType> && v.HasValue();
            else
                return IsNumber<V>;
        });
    };
    // Integers are divided by the divider's integer part: one of 0 is refused before any value
    // changes, as is a divider of 0 for the other numbers.
    const double integerPart = std::trunc(ADivider);
    // A first pass over every field decides whether to refuse, so nothing is divided when the
    // exception is raised.
    bool refused = !(ADivider != 0);
    // For example, a divider of 0.5 doubles an object that has only float fields, but it is
    // refused when some integer field would be divided, because that field's divisor would be 0. A
    // null nullable integer does not count.
    for (const TRttiCachedField &f : cache.SerializableFields())
        refused = refused || (!(std::fabs(integerPart) >= 1) && divides(f) && IsIntegerKind(f.ValueType()));
    if (refused)
        throw EDivByZero(u"Division by zero: the values cannot be divided by %1"_s.arg(ADivider));
    for (const TRttiCachedField &f : cache.SerializableFields()) {
        if (!divides(f))
            continue;
        VisitField(f, this, [ADivider, integerPart](auto &v) {
            using V = std::remove_cvref_t<decltype(v)>;
            if constexpr (IsNumber<V>)
                v = Divided(v, ADivider, integerPart);
            else if constexpr (IsNullableField<V>) {
                if constexpr (IsNumber<typename V::ValueType>)
                    v = Divided(v.Value(), ADivider, integerPart);
            }
        });
    }
}

bool TSerializableObject::ValidateRestConstraints(const TSerializableObject *AObject, QString &APropertyName,
                                                  IRestConstraintsValidatorFailCallback *AFailCallback,
                                                  TRestConstraintTypes ACheckTypes)
{
    // APropertyName is the starting path, usually empty; on failure it holds the dotted path of
    // the failing field.
    return TConstraintWalk(AFailCallback, ACheckTypes).Object(AObject, APropertyName);
}
