#pragma once

// Writing data objects to JSON and reading them back: the entry points and the date-time texts.

#include "JsonWrapper.h"
#include "uSOClasses.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <utility>
#include <vector>

// Date-time values as JSON text.
class JsonUtils
{
public:
    enum TJsonDateTimeFormat { dtfDateTime, dtfDate, dtfTime };

    static QString DateTimeToJSON(TDateTime AValue, TJsonDateTimeFormat ADateTimeFormat,
                                  TJsonDateTimeBehavior ADateTimeBehavior);
    // Text that does not match gives 0; matching text with parts out of range raises
    // EConvertError.
    static TDateTime JSONToDateTime(const QString &Value, TJsonDateTimeFormat ADateTimeFormat);
};

// A UTC date-time in local time by the zone rules of that date; unchanged when the
// conversion fails.
TDateTime UtcToLocalDateTime(TDateTime AValue);
QString FormatLocalDateTimeJson(JsonUtils::TJsonDateTimeFormat AFormat, TJsonDateTimeBehavior ABehavior,
                                TDateTime AValue);
// Reads at most AMaxCount digits from position P into AValue (0 when none); returns the
// position after the last digit read.
qsizetype ReadDecimalDigits(QStringView AText, qsizetype P, qint64 &AValue, int AMaxCount);

// A list that owns its elements.
template <class T> class TObjectList
{
public:
    TObjectList() = default;
    TObjectList(const TObjectList &) = delete;
    TObjectList &operator=(const TObjectList &) = delete;
    ~TObjectList() { qDeleteAll(FItems); }

    qsizetype Count() const { return FItems.size(); }
    T *operator[](qsizetype i) const { return FItems.at(i); }
    void Add(T *AItem) { FItems.append(AItem); }
    const QList<T *> &Items() const { return FItems; }
    // Hands the elements to the caller, who then owns them; the list is left empty.
    QList<T *> TakeItems() { return std::exchange(FItems, {}); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    QList<T *> FItems;
};

// One piece of a data object's JSON text (Serialize::ToJsonPieces): text, or the place of a
// stream field's Base64 text, which whoever reads the pieces makes from Stream, in lines of 76
// characters joined by LineBreak (the CR LF as JSON writes it).
struct TJsonPiece
{
    QByteArray Text;
    // The written object's own stream: it lives as long as that object.
    const TSerializableStream *Stream = nullptr;
    QByteArray LineBreak;
};

class Serialize
{
public:
    // The JSON object of a data object (not nil); hooks run on it and on every nested object.
    static TJsonBaseObject DoToJsonObject(TSerializableObject *AObject, bool AIncludeNoStore,
                                          bool AAlwaysSerializeClassName);
    static TJsonBaseObject ToJsonObject(TSerializableObject *AObject, bool AIncludeNoStore = true,
                                        bool AAlwaysSerializeClassName = false)
    {
        return DoToJsonObject(AObject, AIncludeNoStore, AAlwaysSerializeClassName);
    }
    // JSON text, compact or indented by the option SerializeCompactJson; empty for nil.
    static QString ToJson(TSerializableObject *AObject, bool AIncludeNoStore = true,
                          bool AAlwaysSerializeClassName = false);
    // The text of ToJson as UTF-8 bytes, written straight from the document: a request body
    // never takes the detour through UTF-16.
    static QByteArray ToJsonUtf8(TSerializableObject *AObject, bool AIncludeNoStore = true,
                                 bool AAlwaysSerializeClassName = false);
    // The bytes of ToJsonUtf8 in pieces: the stream fields' Base64 text is left to the reader
    // of the pieces, so a stream that stands for a file is not read here. The hooks see a
    // binary value where a stream's text goes. None for nil.
    static QList<TJsonPiece> ToJsonPieces(TSerializableObject *AObject, bool AIncludeNoStore = true,
                                          bool AAlwaysSerializeClassName = false);
    static void ToJson(TSerializableObject *AObject, TJsonBaseObject &AJSonObject, bool AIncludeNoStore = true,
                       bool AAlwaysSerializeClassName = false)
    {
        AJSonObject = DoToJsonObject(AObject, AIncludeNoStore, AAlwaysSerializeClassName);
    }

    template <class T>
    static TJsonArray ToJsonArray(const QList<T *> &AArray, bool AIncludeNoStore = true,
                                  bool AAlwaysSerializeClassName = false)
    {
        TJsonArray result = TJsonArray::array();
        for (T *item : AArray) {
            // A nil element is written as JSON null, as in array fields.
            if (item)
                result.push_back(DoToJsonObject(item, AIncludeNoStore, AAlwaysSerializeClassName));
            else
                result.push_back(nullptr);
        }
        return result;
    }
    template <class T>
    static QString ToJson(const QList<T *> &AList, bool AIncludeNoStore = true, bool AAlwaysSerializeClassName = false)
    {
        return JsonText(ToJsonArray(AList, AIncludeNoStore, AAlwaysSerializeClassName));
    }
    template <class T>
    static QString ToJson(const TObjectList<T> &AList, bool AIncludeNoStore = true,
                          bool AAlwaysSerializeClassName = false)
    {
        return ToJson(AList.Items(), AIncludeNoStore, AAlwaysSerializeClassName);
    }

    // A document as text under the option SerializeCompactJson.
    static QString JsonText(const TJsonValue &AValue);
};

class Deserialize
{
public:
    // Fills the cached fields from the record's columns named by their dataset columns: a
    // missing or null column gives the kind's default (null for nullables); arrays, nested
    // objects and streams stay. No hooks run.
    static void DoProcessDataSet(TBaseSerializableObject *ASerializableObject, const IDataSet &ADataSet);
    // Fills the cached fields; no hooks run.
    static void DoProcessJSon(TBaseSerializableObject *ASerializableObject, const TJsonObject &AJsonObject,
                              bool AIgnoreMissingJSonFields);
    // Before-hook, DoProcessJSon, after-hook; nothing for a nil JSON object.
    static void DoFromJSon(TSerializableObject *ASerializableObject, const TJsonObject *AJsonObject,
                           bool AIgnoreMissingJSonFields);

    static void FromJSon(TSerializableObject *ASerializableObject, const TJsonObject *AJsonObject,
                         bool AIgnoreMissingJSonFields = false)
    {
        DoFromJSon(ASerializableObject, AJsonObject, AIgnoreMissingJSonFields);
    }
    // "null" and, under IgnoreJsonParseErrors, text that is not a JSON object leave the
    // object untouched.
    static void FromJSon(TSerializableObject *ASerializableObject, const QString &AJsonString,
                         bool AIgnoreMissingJSonFields = false);

    // A new T, or nullptr when anything fails while filling it.
    template <class T>
    static std::unique_ptr<T> FromJSon(const TJsonBaseObject *AJsonObject, bool AIgnoreMissingJSonFields = false)
    {
        if (!AJsonObject)
            return nullptr;
        auto result = std::make_unique<T>();
        if (!FillNew(result.get(), *AJsonObject, AIgnoreMissingJSonFields))
            return nullptr;
        return result;
    }
    // A new T, or nullptr for "null", unreadable text (under IgnoreJsonParseErrors) and any
    // failure while filling.
    template <class T>
    static std::unique_ptr<T> FromJSon(const QString &AJsonString, bool AIgnoreMissingJSonFields = false)
    {
        TJsonValue json;
        if (!ParseText(AJsonString, false, json))
            return nullptr;
        return FromJSon<T>(&json, AIgnoreMissingJSonFields);
    }
    // A list owning new T's, or nullptr for the empty text, "null" and (under
    // IgnoreJsonParseErrors) text that is not a JSON array. Errors in elements propagate.
    template <class T> static std::unique_ptr<TObjectList<T>> FromJSonList(const QString &AJsonString)
    {
        TJsonValue json;
        if (AJsonString.isEmpty() || !ParseText(AJsonString, true, json))
            return nullptr;
        auto list = std::make_unique<TObjectList<T>>();
        for (const TJsonValue &element : json) {
            const TJsonValue *object = Json::AsObject(element);
            std::unique_ptr<T> item(CreateInstance<T>());
            DoFromJSon(item.get(), object, false);
            list->Add(item.release());
        }
        return list;
    }

    template <class T> static T *CreateInstance() { return new T(); }

private:
    // False when the text reads as nothing ("null", or unreadable under the option).
    static bool ParseText(const QString &AJsonString, bool AWantArray, TJsonValue &AResult);
    static bool FillNew(TSerializableObject *AObject, const TJsonValue &AJsonObject, bool AIgnoreMissingJSonFields);
};

// A new T through its parameterless constructor.
template <class T> T *CreateInstanceByRtti()
{
    return Deserialize::CreateInstance<T>();
}
