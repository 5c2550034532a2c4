#pragma once

// The JSON document model behind the serialiser, with our conversion rules and errors.

#include "SysUtils.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <string>

// The JSON document model (nlohmann::ordered_json keeps member order and exact Int64)
// behind the conversion rules the serialiser relies on. Every library error becomes one of
// ours.
using TJsonValue = nlohmann::ordered_json;

class EJsonException : public Exception
{
public:
    using Exception::Exception;
};

// Text that is not JSON.
class EJsonParserError : public EJsonException
{
public:
    using EJsonException::EJsonException;
};

// A JSON value read as a kind it cannot be converted to.
class EJsonCastError : public EJsonException
{
public:
    using EJsonException::EJsonException;
};

namespace Json {

// Texts nested deeper than this many arrays and objects are refused as unparsable.
constexpr int MaxDepth = 512;
TJsonValue Parse(const QString &AText);
TJsonValue Parse(const char *AText, std::size_t ALength);
// Compact text without any whitespace, or indented by two blanks.
std::string Dump(const TJsonValue &AValue, bool ACompact);
// The same text written straight into bytes (a request body), without a copy.
QByteArray DumpUtf8(const TJsonValue &AValue, bool ACompact);
// The text of DumpUtf8 in which each binary value stands for a string whose content is made
// elsewhere: the texts before, between and after those contents (one more than the places),
// and the binary values' subtypes in the order of the text.
QByteArrayList DumpUtf8Around(const TJsonValue &AValue, bool ACompact, QList<quint64> &APlaces);

// Conversions: numbers, Booleans (0 and 1) and numeric texts read as numbers; numbers and
// Booleans read as text; JSON null reads as 0, False or the empty text; objects and arrays
// (and non-numeric texts read as numbers) raise EJsonCastError.
qint32 AsInteger(const TJsonValue &AValue);
qint64 AsInt64(const TJsonValue &AValue);
double AsFloat(const TJsonValue &AValue);
QString AsString(const TJsonValue &AValue);
bool AsBoolean(const TJsonValue &AValue);
// JSON null gives no object; any other kind but an object raises EJsonCastError.
const TJsonValue *AsObject(const TJsonValue &AValue);
// Anything but an array (JSON null included) raises EJsonCastError.
const TJsonValue &AsArray(const TJsonValue &AValue);

QString KindName(const TJsonValue &AValue);

} // namespace Json
