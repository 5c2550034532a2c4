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

inline void Fill(TSerializableObject *object, int depth)
{
    int n = 0;
    for (const TRttiCachedField &f : TRttiCacheList::GetFieldCache(object).SerializableFields()) {
        ++n;
        void *p = f.FieldAddress(object);
        const TFieldOps &ops = *f.RttiField()->Ops;
        const double day = 43964; // 2020-05-13
        const double time = 0.5 + 7.0 / 86400000.0;
        const TGUID guid{0x01020304u, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, quint8(n)}};
        switch (f.ValueType()) {
        case rftInteger:
            *static_cast<qint32 *>(p) = 100 + n;
            break;
        case rftInt64:
            *static_cast<qint64 *>(p) = (qint64(1) << 40) + n;
            break;
        case rftString:
            *static_cast<QString *>(p) = QStringLiteral("text %1 \u00e9").arg(n);
            break;
        case rftFloat:
            *static_cast<double *>(p) = 1.25 + n;
            break;
        case rftCurrency:
            *static_cast<Currency *>(p) = Currency::FromRaw(123456 + n);
            break;
        case rftDateTime:
            *static_cast<TDateTime *>(p) = TDateTime(day + time);
            break;
        case rftDate:
            *static_cast<TDate *>(p) = TDate(day);
            break;
        case rftTime:
            *static_cast<TTime *>(p) = TTime(time);
            break;
        case rftBoolean:
            *static_cast<bool *>(p) = true;
            break;
        case rftEnumeration:
            ops.SetOrdinal(p, 1);
            break;
        case rftGuid:
            *static_cast<TGUID *>(p) = guid;
            break;
        case rftClass:
            delete ops.GetObject(p);
            ops.SetObject(p, depth < 2 ? NewFilled(*ops.DeclaredClass(), depth) : nullptr);
            break;
        case rftSerializableStream: {
            delete ops.GetStream(p);
            TSerializableStream *stream = ops.NewStream();
            stream->Write(QByteArrayView("stream \r\n bytes"));
            ops.SetStream(p, stream);
            break;
        }
        case rftDynArray: {
            const TArrayOps &array = *ops.Array;
            array.FreeObjects(p);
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
                array.AppendValue(fresh, TVariant(day + time));
                break;
            case TArrayElementKind::Date:
                array.AppendValue(fresh, TVariant(day));
                break;
            case TArrayElementKind::Time:
                array.AppendValue(fresh, TVariant(time));
                break;
            case TArrayElementKind::Float:
                array.AppendValue(fresh, TVariant(0.5));
                break;
            default:
                break;
            }
            array.Swap(p, fresh);
            array.DeleteArray(fresh);
            break;
        }
        case rftNullableString:
            *static_cast<VMNullable<QString> *>(p) = QStringLiteral("nullable %1").arg(n);
            break;
        case rftNullableInt64:
            *static_cast<VMNullable<qint64> *>(p) = qint64(-(qint64(1) << 35) - n);
            break;
        case rftNullableInteger:
            *static_cast<VMNullable<qint32> *>(p) = qint32(-n);
            break;
        case rftNullableDouble:
            *static_cast<VMNullable<double> *>(p) = 0.1 * n;
            break;
        case rftNullableCurrency:
            *static_cast<VMNullable<Currency> *>(p) = Currency::FromRaw(-n);
            break;
        case rftNullableGuid:
            *static_cast<VMNullable<TGUID> *>(p) = guid;
            break;
        case rftNullableDateTime:
            *static_cast<VMNullable<TDateTime> *>(p) = TDateTime(day + 0.25);
            break;
        case rftNullableDate:
            *static_cast<VMNullable<TDate> *>(p) = TDate(day + 1);
            break;
        case rftNullableTime:
            *static_cast<VMNullable<TTime> *>(p) = TTime(0.75);
            break;
        case rftNullableBoolean:
            *static_cast<VMNullable<bool> *>(p) = n % 2 == 0;
            break;
        default:
            break;
        }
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
