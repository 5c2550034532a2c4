/*
 * Wraps the nlohmann JSON library: parsing with a depth limit, writing to std::string or UTF-8
 * bytes, and reading a value as integer, float, string, Boolean, object or array. Every read maps
 * null to the target's empty or zero value, except the array reader, which refuses it, and refuses
 * other kinds it cannot convert with EJsonCastError naming both kinds. DumpUtf8Around writes each
 * binary value as an empty string and returns the text split at those places with their subtypes,
 * so the caller can insert content between the pieces.
 */
#include "JsonWrapper.h"

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Json {

namespace {

[[noreturn]] void RaiseCast(const TJsonValue &v, const char16_t *target)
{
    throw EJsonCastError(u"JSON type error: %1 cannot be read as %2"_s.arg(KindName(v), QString::fromUtf16(target)));
}

bool ParseInteger(const std::string &s, qint64 &out)
{
    const char *b = s.data();
    const char *e = b + s.size();
    if (b != e && *b == '+')
        ++b;
    auto r = std::from_chars(b, e, out);
    // Accepts one leading '+', which from_chars refuses, and rejects empty text, a lone sign,
    // trailing characters and out-of-range values: "+12" gives 12, "12.0" and " 12" fail.
    return b != e && r.ec == std::errc() && r.ptr == e;
}

} // namespace

QString KindName(const TJsonValue &v)
{
    switch (v.type()) {
    case TJsonValue::value_t::null:
        return u"null"_s;
    case TJsonValue::value_t::object:
        return u"object"_s;
    case TJsonValue::value_t::array:
        return u"array"_s;
    case TJsonValue::value_t::string:
        return u"string"_s;
    case TJsonValue::value_t::boolean:
        return u"Boolean"_s;
    case TJsonValue::value_t::number_float:
        return u"float"_s;
    case TJsonValue::value_t::number_integer:
    case TJsonValue::value_t::number_unsigned:
        return u"integer"_s;
    default:
        // Every other kind falls through to "binary".
        return u"binary"_s;
    }
}

namespace {

// Readers and writers of data objects recurse once per level, so a reply nested deeper than
// any data of ours is refused before it can exhaust the stack.
bool NestedTooDeep(const char *AText, std::size_t ALength)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < ALength; ++i) {
        const char c = AText[i];
        // Brackets inside strings do not count; a backslash skips the escaped character, so "\""
        // does not end the string.
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Refuses as soon as the limit is passed, before the rest of the text is read.
            if (++depth > Json::MaxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

TJsonValue Parse(const char *AText, std::size_t ALength)
{
    if (NestedTooDeep(AText, ALength))
        throw EJsonParserError(u"JSON parse error: nested deeper than %1 levels"_s.arg(MaxDepth));
    try {
        // The library's own errors are rethrown as EJsonParserError with its message.
        return TJsonValue::parse(AText, AText + ALength);
    } catch (const nlohmann::json::exception &e) {
        throw EJsonParserError(u"JSON parse error: "_s + QString::fromUtf8(e.what()));
    }
}

TJsonValue Parse(const QString &AText)
{
    const QByteArray utf8 = AText.toUtf8();
    return Parse(utf8.constData(), std::size_t(utf8.size()));
}

std::string Dump(const TJsonValue &AValue, bool ACompact)
{
    // Indent -1 is the library's compact form; ensure_ascii is off, and invalid UTF-8 in strings
    // is replaced rather than raised.
    return AValue.dump(ACompact ? -1 : 2, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

constexpr unsigned IndentStep = 2;

using TWriter = nlohmann::detail::serializer<TJsonValue>;

// The library's writer, writing into our bytes.
TWriter Writer(QByteArray &AText)
{
    // Writes with blanks as indent and replaces invalid UTF-8, as Dump does.
    return TWriter(nlohmann::detail::output_adapter<char, QByteArray>(AText), ' ',
                   nlohmann::json::error_handler_t::replace);
}

// True when the value is binary or holds a binary value at any depth, which decides whether
// TDumpAround must write the value itself.
bool HoldsPlace(const TJsonValue &AValue)
{
    if (AValue.is_binary())
        return true;
    if (AValue.is_structured())
        for (const TJsonValue &element : AValue)
            if (HoldsPlace(element))
                return true;
    return false;
}

// Writes as the library's writer does (and leaves every value that holds no place to it), but
// a binary value as a string whose content it leaves out, noting its place.
struct TDumpAround
{
    // Library writes into the same Text, so its output and the direct appends follow each other in
    // call order.
    TDumpAround(QByteArray &AText, bool APretty) : Text(AText), Pretty(APretty), Library(Writer(AText)) {}

    QByteArray &Text;
    bool Pretty;
    TWriter Library;
    QList<qsizetype> Offsets;
    QList<quint64> Places;

    void Dump(const TJsonValue &AValue, unsigned AIndent)
    {
        if (AValue.is_binary()) {
            Text.append('"');
            // The offset is taken between the two quotes, where the binary content would go.
            Offsets.append(Text.size());
            Places.append(AValue.get_binary().subtype());
            Text.append('"');
            return;
        }
        if (!HoldsPlace(AValue)) {
            // A subtree without binary values goes to the library whole; passing the current
            // indent keeps its nested lines aligned with the levels written here.
            Library.dump(AValue, Pretty, false, Pretty ? IndentStep : 0, AIndent);
            return;
        }
        // A value that holds a place is an array or an object that is not empty.
        const bool object = AValue.is_object();
        const unsigned indent = Pretty ? AIndent + IndentStep : AIndent;
        Text.append(object ? '{' : '[');
        for (auto it = AValue.begin(); it != AValue.end(); ++it) {
            if (it != AValue.begin())
                Text.append(',');
            if (Pretty)
                Text.append('\n').append(QByteArray(indent, ' '));
            if (object) {
                // The key goes through the library as a JSON string so it is escaped like any
                // other string.
                Library.dump(TJsonValue(it.key()), false, false, 0, 0);
                Text.append(Pretty ? ": " : ":");
            }
            Dump(it.value(), indent);
        }
        if (Pretty)
            Text.append('\n').append(QByteArray(AIndent, ' '));
        Text.append(object ? '}' : ']');
    }
};

} // namespace

QByteArray DumpUtf8(const TJsonValue &AValue, bool ACompact)
{
    // What dump() does, with the library's string adapter writing into our bytes instead.
    QByteArray text;
    // With ACompact the indent step is 0 and pretty printing is off, so no blanks or line breaks
    // are written.
    Writer(text).dump(AValue, !ACompact, false, ACompact ? 0 : IndentStep);
    return text;
}

QByteArrayList DumpUtf8Around(const TJsonValue &AValue, bool ACompact, QList<quint64> &APlaces)
{
    QByteArray text;
    TDumpAround writer(text, !ACompact);
    writer.Dump(AValue, 0);
    QByteArrayList texts;
    qsizetype from = 0;
    // Each piece ends with the opening quote of a placeholder and the next starts with its closing
    // quote, so there is one piece more than APlaces has entries; with no binary values the whole
    // text is the only piece.
    for (const qsizetype offset : writer.Offsets) {
        texts.append(text.mid(from, offset - from));
        from = offset;
    }
    texts.append(text.mid(from));
    APlaces = writer.Places;
    return texts;
}

qint64 AsInt64(const TJsonValue &v)
{
    switch (v.type()) {
    case TJsonValue::value_t::null:
        return 0;
    case TJsonValue::value_t::number_integer:
        return v.get<qint64>();
    case TJsonValue::value_t::number_unsigned:
        // An unsigned value above the signed range wraps to a negative one.
        return qint64(v.get<quint64>());
    case TJsonValue::value_t::number_float: {
        // A float outside the 64-bit range has no integer value; casting it is undefined.
        const double d = std::trunc(v.get<double>());
        if (d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return qint64(d);
        RaiseCast(v, u"integer");
    }
    case TJsonValue::value_t::boolean:
        return v.get<bool>() ? 1 : 0;
    case TJsonValue::value_t::string: {
        qint64 out = 0;
        if (ParseInteger(v.get_ref<const std::string &>(), out))
            return out;
        RaiseCast(v, u"integer");
    }
    default:
        RaiseCast(v, u"integer");
    }
}

qint32 AsInteger(const TJsonValue &v)
{
    // Keeps the low 32 bits: 4294967297 gives 1, 2147483648 gives -2147483648.
    return qint32(quint32(quint64(AsInt64(v))));
}

double AsFloat(const TJsonValue &v)
{
    switch (v.type()) {
    case TJsonValue::value_t::null:
        return 0;
    case TJsonValue::value_t::number_integer:
    case TJsonValue::value_t::number_unsigned:
    case TJsonValue::value_t::number_float:
        return v.get<double>();
    case TJsonValue::value_t::boolean:
        return v.get<bool>() ? 1 : 0;
    case TJsonValue::value_t::string: {
        bool ok = false;
        // Text is parsed by Qt's double parser, so "1e3" reads as 1000 and anything it refuses
        // raises.
        const double d = QString::fromStdString(v.get_ref<const std::string &>()).toDouble(&ok);
        if (ok)
            return d;
        RaiseCast(v, u"float");
    }
    default:
        RaiseCast(v, u"float");
    }
}

QString AsString(const TJsonValue &v)
{
    switch (v.type()) {
    case TJsonValue::value_t::null:
        return QString();
    case TJsonValue::value_t::string:
        return QString::fromStdString(v.get_ref<const std::string &>());
    case TJsonValue::value_t::boolean:
        return v.get<bool>() ? u"true"_s : u"false"_s;
    case TJsonValue::value_t::number_integer:
    case TJsonValue::value_t::number_unsigned:
    case TJsonValue::value_t::number_float:
        // Numbers are written as the library writes them, so a float 1 comes out as "1.0".
        return QString::fromStdString(v.dump());
    default:
        RaiseCast(v, u"string");
    }
}

bool AsBoolean(const TJsonValue &v)
{
    switch (v.type()) {
    case TJsonValue::value_t::null:
        return false;
    case TJsonValue::value_t::boolean:
        return v.get<bool>();
    case TJsonValue::value_t::number_integer:
    case TJsonValue::value_t::number_unsigned:
    case TJsonValue::value_t::number_float:
        return v.get<double>() != 0;
    case TJsonValue::value_t::string: {
        const QString s = QString::fromStdString(v.get_ref<const std::string &>());
        if (s.compare(u"true"_s, Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(u"false"_s, Qt::CaseInsensitive) == 0)
            return false;
        // Text other than "true" or "false" in any letter case, "yes" or "1" for example, raises.
        RaiseCast(v, u"Boolean");
    }
    default:
        RaiseCast(v, u"Boolean");
    }
}

const TJsonValue *AsObject(const TJsonValue &v)
{
    // A null stands for an absent object and gives nullptr; the caller must test for it.
    if (v.is_null())
        return nullptr;
    if (!v.is_object())
        RaiseCast(v, u"object");
    return &v;
}

const TJsonValue &AsArray(const TJsonValue &v)
{
    // Unlike AsObject, null is refused here, as is any other kind.
    if (!v.is_array())
        RaiseCast(v, u"array");
    return v;
}

} // namespace Json
