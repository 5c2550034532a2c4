#include "uSOClasses.h"

#include "Base64Lines.h"

#include <QHash>
#include <QMutexLocker>
#include <QRecursiveMutex>

#include <cstring>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace {

// Max = 0 means no maximum; a pair with Min >= Max (Max not 0) gives neither bound.
template <class T> TRestConstraintTypes ConstraintTypes(T AMin, T AMax, bool AIsRequired, bool AIsReadonly)
{
    TRestConstraintTypes types;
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

RestConstraintsAttribute::RestConstraintsAttribute(bool AIsRequired, bool AIsReadonly) : FMin(1), FMax(0)
{
    if (AIsRequired)
        FRestConstraintTypes.Include(rcRequired);
    if (AIsReadonly)
        FRestConstraintTypes.Include(rcReadonly);
}

bool TClassInfo::InheritsFrom(const TClassInfo &AClass) const
{
    for (const TClassInfo *c = this; c; c = c->Parent)
        if (c == &AClass)
            return true;
    return false;
}

const std::vector<TFieldDescriptor> &TBaseSerializableObject::DeclaredFields()
{
    static const std::vector<TFieldDescriptor> none;
    return none;
}

const TClassInfo &TBaseSerializableObject::StaticClassInfo()
{
    static const TClassInfo info(u"TBaseSerializableObject"_s, u"uSOClasses"_s, nullptr, nullptr,
                                 &TBaseSerializableObject::DeclaredFields);
    return info;
}

SO_FIELDS(TSerializableObject, "uSOClasses")

// Streams

qint64 TSerializableStream::Write(const void *ABuffer, qint64 ACount)
{
    // A position before the start moves nothing; one past the end leaves a gap of zero
    // bytes, never of stale memory.
    if (ACount <= 0 || FPosition < 0)
        return 0;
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
    const qint64 n = std::max<qint64>(0, std::min(ACount, FData.size() - FPosition));
    if (n > 0)
        std::memcpy(ABuffer, FData.constData() + FPosition, size_t(n));
    FPosition += n;
    return n;
}

void TSerializableStream::Clear()
{
    FData.clear();
    FPosition = 0;
}

std::string TSerializableStream::GetForJsonUtf8()
{
    FPosition = 0;
    return Base64Lines::Encode(FData);
}

QString TSerializableStream::GetForJson()
{
    FPosition = 0;
    return QString::fromLatin1(Base64Lines::EncodeToByteArray(FData));
}

void TSerializableStream::SetFromJsonUtf8(const char *AData, std::size_t ALength)
{
    FPosition = 0;
    QByteArray decoded = Base64Lines::Decode(AData, ALength);
    // An empty stream (the reader's case) takes the decoded bytes without a second copy.
    if (FData.isEmpty())
        FData = std::move(decoded);
    else
        Write(decoded);
    FPosition = 0;
}

void TSerializableStream::SetFromJson(const QString &AData)
{
    const QByteArray latin = AData.toLatin1();
    SetFromJsonUtf8(latin.constData(), std::size_t(latin.size()));
}

// Cache

TRttiCachedField::TRttiCachedField(const TFieldDescriptor *ARttiField, const QString &AJsonFieldName,
                                   const QString &ADBFieldName, bool AIsKeyField)
    : FDBFieldName(ADBFieldName), FRttiField(ARttiField), FIsKeyField(AIsKeyField)
{
    FValueType = ARttiField->Kind;
    for (int nameCase = 0; nameCase < 3; ++nameCase) {
        QString key = AJsonFieldName;
        if (!key.isEmpty() && nameCase == 1)
            key[0] = key[0].toUpper();
        else if (!key.isEmpty() && nameCase == 2)
            key[0] = key[0].toLower();
        FJsonFieldNames[nameCase] = key;
        FJsonKeys[nameCase] = key.toStdString();
    }
}

TRttiFieldCache::TRttiFieldCache(const TClassInfo &AClass)
    : FRttiType(&AClass), FClassNameUtf8(AClass.Name.toStdString())
{
    for (const TClassInfo *c = &AClass; c; c = c->Parent) {
        for (const TFieldDescriptor &d : c->Fields()) {
            if (!d.HasTypeInfo)
                throw Exception(d.Name + u" does not contain RTTI info."_s);
            if (!d.IsSerializable)
                continue;
            QString key = d.Serializable.JSonFieldName();
            if (key.isEmpty())
                key = d.Name.mid(1);
            TRttiCachedField field(&d, key, d.HasDBFieldName ? d.DBFieldName : QString(), d.Serializable.IsKeyField());
            if (d.HasConstraints) {
                field.SetRestConstraintTypes(d.Constraints.RestConstraintTypes());
                field.SetRestConstraintMin(d.Constraints.Min());
                field.SetRestConstraintMax(d.Constraints.Max());
            } else {
                field.SetRestConstraintMin(TVariant(qint32(0)));
                field.SetRestConstraintMax(TVariant(qint32(0)));
            }
            FRttiFieldList.push_back(std::move(field));
        }
    }
}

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
    QRecursiveMutex Lock;
    std::unordered_map<const TClassInfo *, std::unique_ptr<TRttiFieldCache>> FieldCaches;
    QHash<QString, const TClassInfo *> Registry;
    QList<const TClassInfo *> Order;
};

CacheState &State()
{
    static CacheState state;
    return state;
}

} // namespace

const TRttiFieldCache &TRttiCacheList::GetFieldCache(const TClassInfo &AClass)
{
    CacheState &s = State();
    QMutexLocker locker(&s.Lock);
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
    return s.Registry.value(AClassName, nullptr);
}

void TRttiCacheList::RegisterClass(const TClassInfo &AClass)
{
    CacheState &s = State();
    QMutexLocker locker(&s.Lock);
    if (const TClassInfo *old = s.Registry.value(AClass.Name, nullptr))
        s.Order.removeOne(old);
    s.Registry.insert(AClass.Name, &AClass);
    s.Order.append(&AClass);
}

QList<const TClassInfo *> TRttiCacheList::RegisteredClasses()
{
    CacheState &s = State();
    QMutexLocker locker(&s.Lock);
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
        if constexpr (IsKeyValue<V>)
            v = VMNullable<V>::FromVariant(value).GetValueOrDefault();
        else if constexpr (IsKeyKind<V>)
            v = V::FromVariant(value);
        else
            throw EInvalidCast();
    });
}
