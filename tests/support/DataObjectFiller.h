#pragma once

#include "uSO.h"
#include "uSOClasses.h"

#include <gtest/gtest.h>

#include <memory>

#include <QString>

// Fills every serialised field of a data object with a present, non-default value of its
// kind (nested objects and array elements included, to a small depth), so that a round
// trip through JSON shows every field.
namespace DataObjectFiller {

inline void Fill(TSerializableObject *object, int depth = 0);

inline TSerializableObject *NewFilled(const TClassInfo &cls, int depth)
{
    auto *created = static_cast<TSerializableObject *>(cls.CreateInstance());
    if (created && depth < 2)
        Fill(created, depth + 1);
    return created;
}

// A present, non-default value of each value type; a nullable field gets the second value of
// its type (negative numbers, values beyond 32 bits), and n tells the fields apart.
struct TSample
{
    int n;
    bool Nullable;
    static constexpr double Day = 43964; // 2020-05-13
    static constexpr double Time = 0.5 + 7.0 / 86400000.0;

    qint32 Of(qint32) const { return Nullable ? -n : 100 + n; }
    qint64 Of(qint64) const { return Nullable ? -(qint64(1) << 35) - n : (qint64(1) << 40) + n; }
    QString Of(const QString &) const
    {
        return Nullable ? QStringLiteral("nullable %1").arg(n) : QStringLiteral("text %1 \u00e9").arg(n);
    }
    double Of(double) const { return Nullable ? 0.1 * n : 1.25 + n; }
    Currency Of(Currency) const { return Currency::FromRaw(Nullable ? -n : 123456 + n); }
    TDateTime Of(TDateTime) const { return TDateTime(Nullable ? Day + 0.25 : Day + Time); }
    TDate Of(TDate) const { return TDate(Nullable ? Day + 1 : Day); }
    TTime Of(TTime) const { return TTime(Nullable ? 0.75 : Time); }
    bool Of(bool) const { return Nullable ? n % 2 == 0 : true; }
    TGUID Of(const TGUID &) const { return TGUID{0x01020304u, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, quint8(n)}}; }
};

inline void FillArray(const TArrayFieldRef &AArray, int n, int depth)
{
    const TArrayOps &array = *AArray.Ops;
    array.FreeObjects(AArray.Field);
    void *fresh = array.NewArray();
    switch (array.ElementKind) {
    case TArrayElementKind::Class:
        if (depth < 2)
            array.AppendObject(fresh, NewFilled(*array.ElementClass(), depth));
        break;
    case TArrayElementKind::Integer:
        array.AppendValue(fresh, TVariant(qint32(-5)));
        array.AppendValue(fresh, TVariant(qint32(n)));
        break;
    case TArrayElementKind::Int64:
    case TArrayElementKind::Ordinal:
        array.AppendValue(fresh, TVariant(qint64(1)));
        break;
    case TArrayElementKind::String:
        array.AppendValue(fresh, TVariant(QStringLiteral("element")));
        break;
    case TArrayElementKind::DateTime:
        array.AppendValue(fresh, TVariant(TSample::Day + TSample::Time));
        break;
    case TArrayElementKind::Date:
        array.AppendValue(fresh, TVariant(TSample::Day));
        break;
    case TArrayElementKind::Time:
        array.AppendValue(fresh, TVariant(TSample::Time));
        break;
    case TArrayElementKind::Float:
        array.AppendValue(fresh, TVariant(0.5));
        break;
    default:
        break;
    }
    array.Swap(AArray.Field, fresh);
    array.DeleteArray(fresh);
}

inline void Fill(TSerializableObject *object, int depth)
{
    int n = 0;
    for (const TRttiCachedField &f : TRttiCacheList::GetFieldCache(object).SerializableFields()) {
        ++n;
        VisitField(f, object, [n, depth](auto &v) {
            using V = std::remove_cvref_t<decltype(v)>;
            if constexpr (IsNullableField<V>) {
                v = TSample{n, true}.Of(typename V::ValueType());
            } else if constexpr (std::is_same_v<V, TEnumerationFieldRef>) {
                v.SetOrdinal(1);
            } else if constexpr (std::is_same_v<V, TObjectFieldRef>) {
                delete v.Get();
                v.Set(depth < 2 ? NewFilled(v.DeclaredClass(), depth) : nullptr);
            } else if constexpr (std::is_same_v<V, TStreamFieldRef>) {
                delete v.Get();
                TSerializableStream *stream = v.New();
                stream->Write(QByteArrayView("stream \r\n bytes"));
                v.Set(stream);
            } else if constexpr (std::is_same_v<V, TArrayFieldRef>) {
                FillArray(v, n, depth);
            } else if constexpr (!std::is_same_v<V, TNoFieldRef>) {
                v = TSample{n, false}.Of(V());
            }
        });
    }
}

} // namespace DataObjectFiller

// Writes the object, reads the text back into a new instance made from the registry under
// the object's class name and expects the same text again.
inline void ExpectJsonRoundTrip(const char *AName, TSerializableObject &AOriginal)
{
    const QString json = Serialize::ToJson(&AOriginal);
    const TClassInfo *cls = TRttiCacheList::GetClass(AOriginal.ClassName());
    ASSERT_NE(nullptr, cls) << AName << " is not registered";
    std::unique_ptr<TSerializableObject> back(static_cast<TSerializableObject *>(cls->CreateInstance()));
    Deserialize::FromJSon(back.get(), json);
    EXPECT_EQ(json, Serialize::ToJson(back.get())) << AName;
}
