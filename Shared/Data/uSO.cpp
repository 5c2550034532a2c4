/*
 * Writes serialisable objects as JSON and reads them back, with the date-time text both directions
 * rely on. Writing walks each object's cached serialisable fields, visits each by kind and builds
 * one JSON tree, dumped whole, as UTF-8, or as pieces that leave streams to the caller. Reading
 * parses text, then walks the same field cache, replacing owned objects, streams and arrays and
 * converting values from JSON members or data-set columns. Dates are day counts; zone shifts run
 * on a linear millisecond line under the C library's local zone rules. The process-wide options
 * steer compactness, key case, class names and parse errors.
 */
#include "uSO.h"

#include <QDate>

#include <cmath>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 MsPerDay = 86400000;

qint64 FloorDiv(qint64 a, qint64 b)
{
    // Rounds toward negative infinity, unlike C++ division: for -1 / 86400000, a / b gives 0 and
    // the correction takes it to -1, so a time before day 0 falls on day -1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Zone arithmetic runs on a plain line of milliseconds. A day count is not on that line before
// 1899-12-30: there the days run backwards while the time of day still runs forwards (-1.25 is
// 1899-12-29 06:00).
qint64 ToLinearMs(double value)
{
    // Example: -1.25 has days -1 and fraction 0.25, giving -86400000 + 21600000 = -64800000, which
    // is 06:00 of the day starting at -86400000.
    const double days = std::trunc(value);
    return qint64(days) * MsPerDay + std::llround(std::fabs(value - days) * double(MsPerDay));
}

double FromLinearMs(qint64 ms)
{
    // Inverse of ToLinearMs: -64800000 floors to day -1 with a time of 0.25, and a negative day
    // subtracts it, giving -1.25 again.
    const qint64 days = FloorDiv(ms, MsPerDay);
    const double time = double(ms - days * MsPerDay) / double(MsPerDay);
    return days < 0 ? double(days) - time : double(days) + time;
}

bool InCalendar(double value)
{
    // The range of day counts the zone conversions accept; callers return values outside it
    // unchanged.
    return value >= -693593.0 && value < 2958466.0;
}

int CurrentYear()
{
    return QDate::currentDate().year();
}

// The calendar time f as a broken-down time for the zone rules. The zone database has no
// rules of its own before 1970 (every time-only value lies on 1899-12-30), so such dates use
// the rules of the current year for the same day; a time thus keeps its offset.
std::tm ZoneRulesTime(const TDateTimeFields &f)
{
    int year = f.Year;
    int day = f.Day;
    // Example: 29 February of a year before 1970 becomes 28 February when the current year is not
    // a leap year, so mktime does not roll it into March.
    if (year < 1970) {
        year = CurrentYear();
        if (f.Month == 2 && day == 29 && !QDate::isLeapYear(year))
            day = 28;
    }
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = f.Month - 1;
    tm.tm_mday = day;
    tm.tm_hour = f.Hour;
    tm.tm_min = f.Minute;
    tm.tm_sec = f.Second;
    return tm;
}

// Seconds east of UTC of the local calendar time f.
bool LocalOffsetSeconds(const TDateTimeFields &f, long &offset)
{
    std::tm tm = ZoneRulesTime(f);
    // Lets mktime decide from the zone rules whether daylight saving is in force at that local
    // time.
    tm.tm_isdst = -1;
    // -1 is also the time one second before 1970: only a failure leaves the weekday unset.
    tm.tm_wday = -1;
    if (std::mktime(&tm) == std::time_t(-1) && tm.tm_wday == -1)
        return false;
    // mktime fills tm_gmtoff with the offset in force at that local time.
    offset = tm.tm_gmtoff;
    return true;
}

// Seconds east of UTC at the UTC calendar time f.
bool UtcOffsetSeconds(const TDateTimeFields &f, long &offset)
{
    std::tm tm = ZoneRulesTime(f);
    // timegm reads the fields as UTC; localtime_r then gives the local zone's offset at that
    // instant.
    const std::time_t t = timegm(&tm);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return false;
    offset = local.tm_gmtoff;
    return true;
}

TDateTimeFields LinearFields(double value)
{
    // The clock fields come from the linear line so a negative day still counts its time forward;
    // example: 0.75 is 64800000 ms, day 0, hour 18, minute 0.
    const qint64 ms = ToLinearMs(value);
    const qint64 days = FloorDiv(ms, MsPerDay);
    const qint64 rest = ms - days * MsPerDay;
    TDateTimeFields f = DateUtils::DecodeDateTime(double(days));
    f.Hour = int(rest / 3600000);
    f.Minute = int(rest / 60000 % 60);
    f.Second = int(rest / 1000 % 60);
    f.MilliSecond = int(rest % 1000);
    return f;
}

// Appends value as at least width decimal digits, zero-padded (the "%.Nd" format).
void AppendPadded(std::string &out, int value, int width)
{
    if (value < 0) {
        out += '-';
        value = -value;
    }
    // An int's magnitude has at most ten digits, so twelve places are enough.
    char digits[12];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    // Example: 7 at width 2 writes "07"; 123 at width 2 writes "123", as width only pads and never
    // cuts.
    for (int i = n; i < width; ++i)
        out += '0';
    while (n > 0)
        out += digits[--n];
}

void AppendFields(std::string &out, const TDateTimeFields &f, JsonUtils::TJsonDateTimeFormat format)
{
    // The time format writes only the clock; the date format stops after the day, with no "T".
    if (format != JsonUtils::dtfTime) {
        AppendPadded(out, f.Year, 4);
        out += '-';
        AppendPadded(out, f.Month, 2);
        out += '-';
        AppendPadded(out, f.Day, 2);
        if (format == JsonUtils::dtfDate)
            return;
        out += 'T';
    }
    AppendPadded(out, f.Hour, 2);
    out += ':';
    AppendPadded(out, f.Minute, 2);
    out += ':';
    AppendPadded(out, f.Second, 2);
    out += '.';
    // Milliseconds as a plain count: 5 ms is ".5".
    AppendPadded(out, f.MilliSecond, 1);
}

std::string LocalDateTimeText(JsonUtils::TJsonDateTimeFormat format, TJsonDateTimeBehavior behavior, double value)
{
    const TDateTimeFields f = DateUtils::DecodeDateTime(value);
    std::string text;
    text.reserve(32);
    AppendFields(text, f, format);
    // Only dtbNormal gets a zone suffix; every other behaviour, and any bare date, is written as
    // plain local fields.
    if (behavior != dtbNormal || format == JsonUtils::dtfDate)
        return text;
    long offset = 0;
    // If the zone rules fail, the text stays without a suffix rather than being marked as UTC.
    if (!LocalOffsetSeconds(f, offset))
        return text;
    if (offset == 0) {
        text += 'Z';
        return text;
    }
    // Example: an offset of -16200 seconds writes "-04:30": 16200 / 3600 is 4 hours and 16200 / 60
    // % 60 is 30 minutes.
    const long magnitude = offset < 0 ? -offset : offset;
    text += offset < 0 ? '-' : '+';
    AppendPadded(text, int(magnitude / 3600), 2);
    text += ':';
    AppendPadded(text, int(magnitude / 60 % 60), 2);
    return text;
}

std::string DateTimeJsonText(double value, JsonUtils::TJsonDateTimeFormat format, TJsonDateTimeBehavior behavior)
{
    // dtbUseGlobal resolves to the process default, which then picks the local or the UTC path
    // below.
    if (behavior == dtbUseGlobal)
        behavior = DefaultJsonDateTimeBehavior;
    if (behavior != dtbNormalAsUTC)
        return LocalDateTimeText(format, behavior, value);
    TDateTimeFields f = DateUtils::DecodeDateTime(value);
    long offset = 0;
    // Local time minus its offset is UTC: at +3600, 12:00 local becomes 11:00; if the zone lookup
    // fails, the local fields are written unchanged with "Z".
    if (LocalOffsetSeconds(f, offset))
        f = LinearFields(FromLinearMs(ToLinearMs(value) - qint64(offset) * 1000));
    // A date is written as the full UTC date-time of its local midnight.
    std::string text;
    text.reserve(32);
    AppendFields(text, f, format == JsonUtils::dtfTime ? JsonUtils::dtfTime : JsonUtils::dtfDateTime);
    text += 'Z';
    return text;
}

QChar At(QStringView s, qsizetype p)
{
    // Reading past the end gives a null QChar, which matches none of the characters the parsers
    // test, so they need no separate bounds checks.
    return p < s.size() ? s[p] : QChar();
}

// True when a text starts like a date: an optional "-", digits, "-", a digit.
bool CarriesDate(QStringView s)
{
    qsizetype p = 0;
    if (At(s, p) == u'-')
        ++p;
    const qsizetype start = p;
    // The ASCII test is needed because isDigit also accepts digits of other scripts. Examples:
    // "12-3" is true, "12:30" false, "-5-" false.
    while (At(s, p).isDigit() && At(s, p).unicode() < 128)
        ++p;
    return p > start && At(s, p) == u'-' && At(s, p + 1).isDigit();
}

} // namespace

// Reads at most AMaxCount ASCII digits from P and returns the position after them; with no digit
// it returns P with AValue 0, which callers detect by comparing positions. Example: "12:30" from 0
// with a maximum of 2 gives 12 and position 2.
qsizetype ReadDecimalDigits(QStringView AText, qsizetype P, qint64 &AValue, int AMaxCount)
{
    // Unsigned, so that a count beyond 64 bits wraps instead of overflowing.
    quint64 value = 0;
    int count = 0;
    while (count < AMaxCount && P < AText.size() && AText[P] >= u'0' && AText[P] <= u'9') {
        value = value * 10 + quint64(AText[P].unicode() - u'0');
        ++P;
        ++count;
    }
    AValue = qint64(value);
    return P;
}

TDateTime UtcToLocalDateTime(TDateTime AValue)
{
    // Outside the calendar's years 1 to 9999 there are no zone rules, and the millisecond
    // line would overflow: the conversion fails.
    if (!InCalendar(AValue.Value))
        return AValue;
    // UTC plus the offset at that instant is local time: 10:00 UTC at +7200 becomes 12:00; if the
    // zone lookup fails, the value stays as UTC.
    long offset = 0;
    if (!UtcOffsetSeconds(LinearFields(AValue.Value), offset))
        return AValue;
    return TDateTime(FromLinearMs(ToLinearMs(AValue.Value) + qint64(offset) * 1000));
}

QString FormatLocalDateTimeJson(JsonUtils::TJsonDateTimeFormat AFormat, TJsonDateTimeBehavior ABehavior,
                                TDateTime AValue)
{
    // Writes the value's own fields without any shift to UTC; only dtbNormal adds a suffix, so
    // dtbNormalAsUTC gets plain text here.
    return QString::fromLatin1(LocalDateTimeText(AFormat, ABehavior, AValue.Value));
}

QString JsonUtils::DateTimeToJSON(TDateTime AValue, TJsonDateTimeFormat ADateTimeFormat,
                                  TJsonDateTimeBehavior ADateTimeBehavior)
{
    // The text built is ASCII only, so decoding it as Latin-1 keeps it exact.
    return QString::fromLatin1(DateTimeJsonText(AValue.Value, ADateTimeFormat, ADateTimeBehavior));
}

TDateTime JsonUtils::JSONToDateTime(const QString &Value, TJsonDateTimeFormat ADateTimeFormat)
{
    // An empty text reads as day 0, the same value returned for a malformed date part or a
    // malformed "/Date(" text.
    if (Value.isEmpty())
        return TDateTime(0);
    // Arrays of times are written as full date-times: read such a text in full and keep
    // its time of day.
    if (ADateTimeFormat == dtfTime && CarriesDate(Value)) {
        const TDateTime full = JSONToDateTime(Value, dtfDateTime);
        return TDateTime(DateUtils::TimeOf(full.Value));
    }
    // A bare time gets a leading "T", so the date part is skipped and the clock is read from the
    // start on the default day below.
    const QString text = ADateTimeFormat == dtfTime ? u'T' + Value : Value;
    const QStringView s(text);
    qsizetype p = 0;
    qint64 n = 0;

    // Example: "/Date(86400000)/" is one day after day 25569, giving 25570.0 before the shift from
    // UTC to local time.
    if (s.startsWith(QStringView(u"/Date("))) {
        p = 6;
        // A "-" right after the parenthesis is the sign of the count.
        const bool negative = At(s, p) == u'-';
        if (negative)
            ++p;
        qint64 count = 0;
        p = ReadDecimalDigits(s, p, count, 19);
        // An offset after the count is stepped over so that the closing text can be checked.
        if (At(s, p) == u'+' || At(s, p) == u'-')
            p = ReadDecimalDigits(s, p + 1, n, 19);
        // Anything after the digits other than exactly ")/" makes the whole text read as 0.
        if (s.mid(p) != QStringView(u")/"))
            return TDateTime(0);
        if (negative)
            count = -count;
        const double value = 25569.0 + double(count) / double(MsPerDay);
        // A count beyond the calendar is kept as it is: it has no day to count from.
        if (!InCalendar(value))
            return TDateTime(value);
        // The exact value is built on the millisecond line, so the count is not rounded through a
        // fraction of a day.
        return UtcToLocalDateTime(TDateTime(FromLinearMs(25569 * MsPerDay + count)));
    }

    // A time-only text keeps this default day, the day on which time-only values lie.
    qint64 year = 1899, month = 12, day = 30;
    if (At(s, 0) != u'T') {
        if (At(s, p) == u'-')
            ++p;
        // Each part needs at least one digit and the year and month need a following "-": "24-5-6"
        // reads as year 24, month 5, day 6, while "24/5/6" reads as 0.
        qsizetype q = ReadDecimalDigits(s, p, year, 4);
        if (q == p || At(s, q) != u'-')
            return TDateTime(0);
        p = ReadDecimalDigits(s, q + 1, month, 2);
        if (p == q + 1 || At(s, p) != u'-')
            return TDateTime(0);
        q = ReadDecimalDigits(s, p + 1, day, 2);
        if (q == p + 1)
            return TDateTime(0);
        p = q;
    }
    double result = DateUtils::EncodeDate(int(year), int(month), int(day));
    // A date without "T" is midnight of that day, with no zone shift.
    if (At(s, p) != u'T')
        return TDateTime(result);

    qint64 hour = 0, minute = 0, second = 0, milli = 0;
    p = ReadDecimalDigits(s, p + 1, hour, 2);
    // Hours without minutes are dropped: "T12" gives the bare date.
    if (At(s, p) != u':')
        return TDateTime(result);
    p = ReadDecimalDigits(s, p + 1, minute, 2);
    if (At(s, p) == u':') {
        p = ReadDecimalDigits(s, p + 1, second, 2);
        if (At(s, p) == u'.') {
            p = ReadDecimalDigits(s, p + 1, milli, 3);
            // Further fraction digits are skipped so that the zone is still read.
            while (At(s, p) >= u'0' && At(s, p) <= u'9')
                ++p;
        }
    }
    const double time = DateUtils::EncodeTime(int(hour), int(minute), int(second), int(milli));
    // A negative day takes its time subtracted, the same scheme as in ToLinearMs: day -1 at 06:00
    // is -1.25.
    result = result < 0 ? result - time : result + time;

    const QChar zone = At(s, p);
    // "Z" marks the text as UTC, converted here to local time.
    if (zone == u'Z')
        return UtcToLocalDateTime(TDateTime(result));
    if (zone == u'+' || zone == u'-') {
        qint64 zh = 0, zm = 0;
        p = ReadDecimalDigits(s, p + 1, zh, 2);
        if (At(s, p) == u':')
            ++p;
        ReadDecimalDigits(s, p, zm, 2);
        // The offset is subtracted for "+" to reach UTC: "+02:00" is 7200000 ms, so 12:00+02:00
        // becomes 10:00 UTC before the local conversion. The colon is optional, so "+0530" also
        // reads.
        const qint64 offset = std::llround(DateUtils::EncodeTime(int(zh), int(zm), 0, 0) * double(MsPerDay));
        result = FromLinearMs(ToLinearMs(result) + (zone == u'+' ? -offset : offset));
        return UtcToLocalDateTime(TDateTime(result));
    }
    // A text with no zone is taken as local time and returned unshifted.
    return TDateTime(result);
}

// Writer

namespace {

std::string ClassNameKey()
{
    // Key case 2 lower-cases the first letter, as JsonFieldNameCase does for fields; any other
    // setting writes "ClassName".
    return JsonFieldNameCase == 2 ? std::string("className") : std::string("ClassName");
}

std::string DateText(double value, JsonUtils::TJsonDateTimeFormat format, TJsonDateTimeBehavior behavior)
{
    return DateTimeJsonText(value, format, behavior);
}

// A value as JSON: numbers, texts and Booleans as they are, currency as a number, the three
// date kinds as their texts under the field's behaviour, GUIDs braced.
TJsonValue JsonOf(qint32 v, TJsonDateTimeBehavior)
{
    return v;
}
TJsonValue JsonOf(qint64 v, TJsonDateTimeBehavior)
{
    return v;
}
TJsonValue JsonOf(const QString &v, TJsonDateTimeBehavior)
{
    return v.toStdString();
}
TJsonValue JsonOf(double v, TJsonDateTimeBehavior)
{
    return v;
}
TJsonValue JsonOf(Currency v, TJsonDateTimeBehavior)
{
    return v.ToDouble();
}
TJsonValue JsonOf(TDateTime v, TJsonDateTimeBehavior behavior)
{
    return DateText(v.Value, JsonUtils::dtfDateTime, behavior);
}
TJsonValue JsonOf(TDate v, TJsonDateTimeBehavior behavior)
{
    // A date keeps the whole-day part of its value and a time only the fractional part.
    return DateText(std::trunc(v.Value), JsonUtils::dtfDate, behavior);
}
TJsonValue JsonOf(TTime v, TJsonDateTimeBehavior behavior)
{
    return DateText(v.Value - std::trunc(v.Value), JsonUtils::dtfTime, behavior);
}
TJsonValue JsonOf(bool v, TJsonDateTimeBehavior)
{
    return v;
}
TJsonValue JsonOf(const TGUID &v, TJsonDateTimeBehavior)
{
    return v.ToString().toStdString();
}

// The streams written so far when their text is left to the reader of the pieces; each
// stands in the document as a binary value whose subtype is its index here.
using TStreamPlaces = std::vector<const TSerializableStream *>;

TJsonBaseObject WriteObject(TSerializableObject *object, bool includeNoStore, bool alwaysClassName,
                            TStreamPlaces *streams);

void WriteArray(TJsonValue &result, const TRttiCachedField &f, const void *p, bool includeNoStore, bool alwaysClassName,
                TStreamPlaces *streams)
{
    const TArrayOps &ops = *f.RttiField()->Ops->Array;
    const qsizetype count = ops.Count(p);
    // An empty array is left out, so its key never appears, and its element kind is not checked.
    if (count == 0)
        return;
    if (ops.ElementKind == TArrayElementKind::Unsupported)
        throw Exception(u"Array Element type not supported"_s);
    // Unclassified elements have no JSON form, so such an array is left out too.
    if (ops.ElementKind == TArrayElementKind::Unclassified)
        return;
    TJsonValue array = TJsonValue::array();
    for (qsizetype i = 0; i < count; ++i) {
        switch (ops.ElementKind) {
        case TArrayElementKind::Class: {
            TSerializableObject *item = ops.ObjectAt(p, i);
            // A nil element is written as JSON null.
            if (item)
                array.push_back(WriteObject(item, includeNoStore, alwaysClassName, streams));
            else
                array.push_back(nullptr);
            break;
        }
        case TArrayElementKind::Integer:
        case TArrayElementKind::Int64:
        case TArrayElementKind::Ordinal:
            // Every integer-like kind goes through the variant's integer value.
            array.push_back(ops.ValueAt(p, i).IntValue());
            break;
        case TArrayElementKind::String:
            array.push_back(ops.ValueAt(p, i).TextValue().toStdString());
            break;
        case TArrayElementKind::DateTime:
        case TArrayElementKind::Date:
        case TArrayElementKind::Time:
            // Date and time elements alike use the full date-time layout under the field's
            // behaviour.
            array.push_back(
                DateText(ops.ValueAt(p, i).DoubleValue(), JsonUtils::dtfDateTime, f.JsonDateTimeBehavior()));
            break;
        case TArrayElementKind::Float:
            array.push_back(ops.ValueAt(p, i).DoubleValue());
            break;
        default:
            break;
        }
    }
    // The key is set only after every element is written, so a throw inside the loop leaves it
    // absent.
    result[f.JsonKey()] = std::move(array);
}

void WriteField(TJsonValue &result, const TRttiCachedField &f, const TSerializableObject *object, bool includeNoStore,
                bool alwaysClassName, TStreamPlaces *streams)
{
    const std::string &key = f.JsonKey();
    const TJsonDateTimeBehavior behavior = f.JsonDateTimeBehavior();
    VisitField(f, object, [&](auto &v) {
        using V = std::remove_cvref_t<decltype(v)>;
        // VisitField hands over the field as a typed reference; each branch picks the JSON form
        // for that kind.
        if constexpr (IsNullableField<V>) {
            // A null value is left out.
            if (v.HasValue())
                result[key] = JsonOf(v.Value(), behavior);
        } else if constexpr (std::is_same_v<V, TEnumerationFieldRef>) {
            // Enumerations are written as their ordinal number, not their name.
            result[key] = v.Ordinal();
        } else if constexpr (std::is_same_v<V, TArrayFieldRef>) {
            WriteArray(result, f, v.Field, includeNoStore, alwaysClassName, streams);
        } else if constexpr (std::is_same_v<V, TObjectFieldRef>) {
            // A nil nested object is left out.
            if (TSerializableObject *nested = v.Get())
                result[key] = WriteObject(nested, includeNoStore, alwaysClassName, streams);
        } else if constexpr (std::is_same_v<V, TStreamFieldRef>) {
            TSerializableStream *stream = v.Get();
            // Without a places list the stream's UTF-8 text is embedded directly; a nil stream is
            // left out either way.
            if (stream && streams) {
                // The index is taken before push_back, so the first stream is 0 and each index
                // points at its own entry.
                result[key] = TJsonValue::binary({}, streams->size());
                streams->push_back(stream);
            } else if (stream)
                result[key] = stream->GetForJsonUtf8();
        } else if constexpr (!std::is_same_v<V, TNoFieldRef>) {
            result[key] = JsonOf(v, behavior);
        }
    });
}

TJsonBaseObject WriteObject(TSerializableObject *object, bool includeNoStore, bool alwaysClassName,
                            TStreamPlaces *streams)
{
    // The before-hook runs before any field is read, so fields it changes are what gets written;
    // the after-hook receives the finished JSON.
    object->DoBeforeSerialize();
    const TRttiFieldCache &cache = TRttiCacheList::GetFieldCache(object);
    TJsonBaseObject result = TJsonBaseObject::object();
    // Either the caller's flag or the global option puts the class name key in.
    if (alwaysClassName || AlwaysSerializeClassName)
        result[ClassNameKey()] = cache.ClassNameUtf8();
    for (const TRttiCachedField &f : cache.SerializableFields()) {
        // Fields with the no-store attribute are written only on request, and the flag is passed
        // down to nested objects and array elements.
        if (f.HasNoStoreAttribute() && !includeNoStore)
            continue;
        WriteField(result, f, object, includeNoStore, alwaysClassName, streams);
    }
    object->DoAfterSerialize(result);
    return result;
}

} // namespace

TJsonBaseObject Serialize::DoToJsonObject(TSerializableObject *AObject, bool AIncludeNoStore,
                                          bool AAlwaysSerializeClassName)
{
    // No places list, so streams are embedded as text.
    return WriteObject(AObject, AIncludeNoStore, AAlwaysSerializeClassName, nullptr);
}

QString Serialize::JsonText(const TJsonValue &AValue)
{
    return QString::fromStdString(Json::Dump(AValue, SerializeCompactJson));
}

QString Serialize::ToJson(TSerializableObject *AObject, bool AIncludeNoStore, bool AAlwaysSerializeClassName)
{
    // A null object gives an empty string, not the text "null".
    if (!AObject)
        return QString();
    return JsonText(DoToJsonObject(AObject, AIncludeNoStore, AAlwaysSerializeClassName));
}

QByteArray Serialize::ToJsonUtf8(TSerializableObject *AObject, bool AIncludeNoStore, bool AAlwaysSerializeClassName)
{
    if (!AObject)
        return QByteArray();
    // Dumps straight to UTF-8, without a QString in between.
    return Json::DumpUtf8(DoToJsonObject(AObject, AIncludeNoStore, AAlwaysSerializeClassName), SerializeCompactJson);
}

QList<TJsonPiece> Serialize::ToJsonPieces(TSerializableObject *AObject, bool AIncludeNoStore,
                                          bool AAlwaysSerializeClassName)
{
    // A null object gives no pieces.
    if (!AObject)
        return {};
    TStreamPlaces streams;
    QList<quint64> places;
    const QByteArrayList texts = Json::DumpUtf8Around(
        WriteObject(AObject, AIncludeNoStore, AAlwaysSerializeClassName, &streams), SerializeCompactJson, places);
    // A stream's CR LF inside a JSON text.
    const QByteArray lineBreak = QByteArrayLiteral("\\r\\n");
    QList<TJsonPiece> pieces;
    // Each text texts[i] is paired with the place places[i] that follows it.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (!texts[i].isEmpty())
            pieces.append({texts[i], nullptr, {}});
        // Only the streams written hold places; a binary value of a hook's own is left out.
        if (i < places.size() && places[i] < streams.size())
            pieces.append({{}, streams[places[i]], lineBreak});
    }
    return pieces;
}

// Reader

namespace {

QString ClassNameMember(const TJsonValue &object)
{
    // The key follows the same case option as on writing; a missing member gives an empty name.
    auto it = object.find(ClassNameKey());
    if (it == object.end())
        return QString();
    return Json::AsString(*it);
}

[[noreturn]] void RaiseNotInCache(const QString &name)
{
    throw Exception(u"Class \"%1\" not in class cache"_s.arg(name));
}

const TClassInfo &NestedClass(const TJsonValue &object, const TClassInfo &declared)
{
    const QString member = ClassNameMember(object);
    const TClassInfo *found = nullptr;
    // A name equal to the declared one, ignoring case, must be found under the declared name; any
    // other name, empty included, that is not in the cache falls back to the declared class.
    if (member.compare(declared.Name, Qt::CaseInsensitive) == 0) {
        found = TRttiCacheList::GetClass(declared.Name);
        if (!found)
            RaiseNotInCache(declared.Name);
    } else {
        found = TRttiCacheList::GetClass(member);
        if (!found)
            found = TRttiCacheList::GetClass(declared.Name);
        if (!found)
            RaiseNotInCache(member);
    }
    // Whichever class is chosen must inherit from the declared one, so the JSON name cannot make
    // the field hold an unrelated type.
    if (!found->InheritsFrom(declared))
        throw EInvalidCast();
    return *found;
}

TSerializableObject *NewObject(const TClassInfo &cls)
{
    // A null instance is treated like a failed cast.
    TBaseSerializableObject *created = cls.CreateInstance();
    if (!created)
        throw EInvalidCast();
    // Every class that inherits a serialisable declared class is itself serialisable.
    return static_cast<TSerializableObject *>(created);
}

TSerializableObject *ReadArrayElement(const TJsonValue &element, const TClassInfo &elementClass, bool ignoreMissing)
{
    const TJsonValue *object = Json::AsObject(element);
    // When AsObject yields no object, the element becomes a nil item.
    if (!object)
        return nullptr;
    const QString member = ClassNameMember(*object);
    // Unlike a nested field, an unknown class name here falls back to the element class without
    // raising.
    const TClassInfo *cls = member.isEmpty() ? nullptr : TRttiCacheList::GetClass(member);
    if (!cls)
        cls = &elementClass;
    if (!cls->InheritsFrom(elementClass))
        throw EInvalidCast();
    // The unique_ptr frees the item if reading its fields throws; release hands ownership to the
    // array.
    std::unique_ptr<TSerializableObject> item(NewObject(*cls));
    Deserialize::DoProcessJSon(item.get(), *object, ignoreMissing);
    return item.release();
}

void ReadArray(const TRttiCachedField &f, void *p, const TJsonValue *value, bool ignoreMissing)
{
    const TArrayOps &ops = *f.RttiField()->Ops->Array;
    const TJsonValue *array = value ? &Json::AsArray(*value) : nullptr;
    // A missing member reads as an empty array, so the field is cleared.
    const qsizetype count = array ? qsizetype(array->size()) : 0;
    // An empty array of an unsupported kind reads without error; only elements raise it.
    if (count > 0 && ops.ElementKind == TArrayElementKind::Unsupported)
        throw Exception(u"Array element type not supported"_s);

    // The new array replaces the field only once it is complete, so a failed read leaves
    // the field with its old, still valid elements.
    struct TempArray
    {
        const TArrayOps &Ops;
        void *Array;
        ~TempArray()
        {
            // Runs on success too: after the swap it holds the field's old array and deletes it.
            Ops.FreeObjects(Array);
            Ops.DeleteArray(Array);
        }
    } temp{ops, ops.NewArray()};

    if (ops.ElementKind == TArrayElementKind::Unclassified) {
        // Unclassified elements are not read; the array is only sized to the JSON's count.
        ops.Resize(temp.Array, count);
    } else {
        for (qsizetype i = 0; i < count; ++i) {
            const TJsonValue &element = (*array)[std::size_t(i)];
            switch (ops.ElementKind) {
            case TArrayElementKind::Class: {
                TSerializableObject *item = ReadArrayElement(element, *ops.ElementClass(), ignoreMissing);
                // A nil item from a non-object element is still appended, so positions match the
                // JSON.
                ops.AppendObject(temp.Array, item);
                break;
            }
            case TArrayElementKind::Integer:
                ops.AppendValue(temp.Array, TVariant(Json::AsInteger(element)));
                break;
            case TArrayElementKind::Int64:
            case TArrayElementKind::Ordinal:
                ops.AppendValue(temp.Array, TVariant(Json::AsInt64(element)));
                break;
            case TArrayElementKind::String:
                ops.AppendValue(temp.Array, TVariant(Json::AsString(element)));
                break;
            case TArrayElementKind::DateTime:
                ops.AppendValue(
                    temp.Array,
                    TVariant(JsonUtils::JSONToDateTime(Json::AsString(element), JsonUtils::dtfDateTime).Value));
                break;
            case TArrayElementKind::Date:
                ops.AppendValue(temp.Array,
                                TVariant(JsonUtils::JSONToDateTime(Json::AsString(element), JsonUtils::dtfDate).Value));
                break;
            case TArrayElementKind::Time:
                ops.AppendValue(temp.Array,
                                TVariant(JsonUtils::JSONToDateTime(Json::AsString(element), JsonUtils::dtfTime).Value));
                break;
            case TArrayElementKind::Float:
                ops.AppendValue(temp.Array, TVariant(Json::AsFloat(element)));
                break;
            default:
                break;
            }
        }
    }
    // Old objects are freed before the swap; the old array itself is then deleted by temp.
    ops.FreeObjects(p);
    ops.Swap(p, temp.Array);
}

// A count of ten-thousandths beyond 64 bits has no currency value; casting it is undefined.
Currency ReadCurrency(const TJsonValue &v)
{
    const double d = Json::AsFloat(v);
    // The range test is on the scaled value: 1e15 scales to 1e19, beyond 64 bits, and throws,
    // while 9e14 scales to 9e18 and is read. NaN fails both comparisons and throws too.
    const double scaled = std::nearbyint(d * 10000.0);
    if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0))
        throw EJsonCastError(u"JSON type error: %1 cannot be read as currency"_s.arg(Json::KindName(v)));
    return Currency::FromDouble(d);
}

double ReadDate(const TJsonValue &v, JsonUtils::TJsonDateTimeFormat format)
{
    return JsonUtils::JSONToDateTime(Json::AsString(v), format).Value;
}

// A JSON value as a field's value type: the date kinds from their texts, GUIDs braced.
template <class X> X FromJson(const TJsonValue &v);
template <> qint32 FromJson(const TJsonValue &v)
{
    return Json::AsInteger(v);
}
template <> qint64 FromJson(const TJsonValue &v)
{
    return Json::AsInt64(v);
}
template <> QString FromJson(const TJsonValue &v)
{
    return Json::AsString(v);
}
template <> double FromJson(const TJsonValue &v)
{
    return Json::AsFloat(v);
}
template <> Currency FromJson(const TJsonValue &v)
{
    return ReadCurrency(v);
}
template <> TDateTime FromJson(const TJsonValue &v)
{
    return TDateTime(ReadDate(v, JsonUtils::dtfDateTime));
}
template <> TDate FromJson(const TJsonValue &v)
{
    // A date keeps only the whole days of the text and a time only the fraction.
    return TDate(std::trunc(ReadDate(v, JsonUtils::dtfDate)));
}
template <> TTime FromJson(const TJsonValue &v)
{
    const double t = ReadDate(v, JsonUtils::dtfTime);
    return TTime(t - std::trunc(t));
}
template <> bool FromJson(const TJsonValue &v)
{
    return Json::AsBoolean(v);
}
template <> TGUID FromJson(const TJsonValue &v)
{
    return TGUID::FromString(Json::AsString(v));
}

} // namespace

void Deserialize::DoProcessJSon(TBaseSerializableObject *ASerializableObject, const TJsonObject &AJsonObject,
                                bool AIgnoreMissingJSonFields)
{
    // Only a JSON object can fill an object's fields; any other kind is a type error.
    if (!AJsonObject.is_object())
        throw EJsonCastError(u"JSON type error: %1 cannot be read as object"_s.arg(Json::KindName(AJsonObject)));
    const TRttiFieldCache &cache = TRttiCacheList::GetFieldCache(ASerializableObject);
    for (const TRttiCachedField &f : cache.SerializableFields()) {
        auto it = AJsonObject.find(f.JsonKey());
        // A missing member and JSON null both give nullptr: the field gets its kind's default.
        const TJsonValue *value = it == AJsonObject.end() || it->is_null() ? nullptr : &*it;
        VisitField(f, ASerializableObject, [&](auto &v) {
            using V = std::remove_cvref_t<decltype(v)>;
            if constexpr (std::is_same_v<V, TArrayFieldRef>) {
                // A JSON null array is a type error, as any other non-array value.
                ReadArray(f, v.Field, it == AJsonObject.end() ? nullptr : &*it, AIgnoreMissingJSonFields);
            } else if constexpr (std::is_same_v<V, TObjectFieldRef> || std::is_same_v<V, TStreamFieldRef>) {
                // The owned object or stream is replaced by a new one read from the member.
                if (AIgnoreMissingJSonFields && !value)
                    return;
                // The field owns its object or stream, so it is deleted before being replaced.
                delete v.Get();
                v.Set(nullptr);
                if (!value)
                    return;
                if constexpr (std::is_same_v<V, TObjectFieldRef>) {
                    const TJsonValue *object = Json::AsObject(*value);
                    TSerializableObject *nested = NewObject(NestedClass(*object, v.DeclaredClass()));
                    // The object is set on the field before its members are read, so the field
                    // owns it even if reading throws.
                    v.Set(nested);
                    DoProcessJSon(nested, *object, AIgnoreMissingJSonFields);
                } else {
                    std::unique_ptr<TSerializableStream> stream(v.New());
                    // A stream field whose New gives nil is left nil.
                    if (!stream)
                        return;
                    // A JSON string is handed over as its raw UTF-8 bytes; any other value is
                    // converted by Json::AsString first.
                    if (value->is_string()) {
                        const std::string &text = value->template get_ref<const std::string &>();
                        stream->SetFromJsonUtf8(text.data(), text.size());
                    } else {
                        stream->SetFromJson(Json::AsString(*value));
                    }
                    // Set only once filled, so a throw frees the stream through the unique_ptr and
                    // leaves the field nil.
                    v.Set(stream.release());
                }
            } else if constexpr (!std::is_same_v<V, TNoFieldRef>) {
                // Without the ignore flag, a missing or null member resets the field: ordinal 0, a
                // null nullable, or a value-initialised value.
                if (!value && AIgnoreMissingJSonFields)
                    return;
                if constexpr (std::is_same_v<V, TEnumerationFieldRef>)
                    v.SetOrdinal(value ? Json::AsInteger(*value) : 0);
                else if constexpr (IsNullableField<V>)
                    v = value ? V(FromJson<typename V::ValueType>(*value)) : V();
                else
                    v = value ? FromJson<V>(*value) : V{};
            }
        });
    }
}

namespace {

// A column's value as a field's value type; the date kinds split the column's date-time.
template <class X> X FromColumn(const IDataField &AColumn);
template <> qint32 FromColumn(const IDataField &AColumn)
{
    return AColumn.AsInteger();
}
template <> qint64 FromColumn(const IDataField &AColumn)
{
    return AColumn.AsLargeInt();
}
template <> QString FromColumn(const IDataField &AColumn)
{
    return AColumn.AsString();
}
template <> double FromColumn(const IDataField &AColumn)
{
    return AColumn.AsFloat();
}
template <> Currency FromColumn(const IDataField &AColumn)
{
    return AColumn.AsCurrency();
}
template <> TDateTime FromColumn(const IDataField &AColumn)
{
    return AColumn.AsDateTime();
}
template <> TDate FromColumn(const IDataField &AColumn)
{
    return TDate(std::trunc(AColumn.AsDateTime().Value));
}
template <> TTime FromColumn(const IDataField &AColumn)
{
    const double value = AColumn.AsDateTime().Value;
    return TTime(value - std::trunc(value));
}
// A Boolean column's own value; any other column is true when its integer is 1.
template <> bool FromColumn(const IDataField &AColumn)
{
    return AColumn.IsBoolean() ? AColumn.AsBoolean() : AColumn.AsInteger() == 1;
}
template <> TGUID FromColumn(const IDataField &AColumn)
{
    return TGUID::FromString(AColumn.AsString());
}

} // namespace

void Deserialize::DoProcessDataSet(TBaseSerializableObject *ASerializableObject, const IDataSet &ADataSet)
{
    for (const TRttiCachedField &f : TRttiCacheList::GetFieldCache(ASerializableObject).SerializableFields()) {
        // A field without a column name, a column not in the data set and a NULL column all count
        // as absent and reset the field.
        const IDataField *column = f.DBFieldName().isEmpty() ? nullptr : ADataSet.FindField(f.DBFieldName());
        if (column && column->IsNull())
            column = nullptr;
        VisitField(f, ASerializableObject, [column](auto &v) {
            using V = std::remove_cvref_t<decltype(v)>;
            if constexpr (std::is_same_v<V, TEnumerationFieldRef>) {
                // Enumerations take the column's integer as their ordinal, 0 when absent.
                v.SetOrdinal(column ? column->AsInteger() : 0);
            } else if constexpr (std::is_same_v<V, TGUID>) {
                // Only a text column holds a GUID; another kind leaves the field as it is.
                if (!column)
                    v = TGUID();
                else if (column->IsText())
                    v = FromColumn<TGUID>(*column);
            } else if constexpr (IsNullableField<V>) {
                // A nullable field becomes null when absent, otherwise holds the column converted
                // to its value type.
                v = column ? V(FromColumn<typename V::ValueType>(*column)) : V();
            } else if constexpr (SoFieldDetail::IsValueField<V>) {
                // Object, array and stream fields match no branch and are left untouched by a data
                // set.
                v = column ? FromColumn<V>(*column) : V{};
            }
        });
    }
}

void Deserialize::DoFromJSon(TSerializableObject *ASerializableObject, const TJsonObject *AJsonObject,
                             bool AIgnoreMissingJSonFields)
{
    // A null JSON pointer skips both hooks and leaves the object unchanged.
    if (!AJsonObject)
        return;
    // The hooks bracket the field reading; the after-hook also receives the JSON it was read from.
    ASerializableObject->DoBeforeDeserialize();
    DoProcessJSon(ASerializableObject, *AJsonObject, AIgnoreMissingJSonFields);
    ASerializableObject->DoAfterDeserialize(*AJsonObject);
}

bool Deserialize::ParseText(const QString &AJsonString, bool AWantArray, TJsonValue &AResult)
{
    // The text "null", in any case, fills nothing and raises nothing, whatever
    // IgnoreJsonParseErrors says.
    if (AJsonString.compare(u"null"_s, Qt::CaseInsensitive) == 0)
        return false;
    try {
        AResult = Json::Parse(AJsonString);
    } catch (const EJsonParserError &) {
        // With errors ignored, bad text and the wrong top-level kind both just return false.
        if (IgnoreJsonParseErrors)
            return false;
        throw;
    }
    // AWantArray picks which top-level kind is accepted: an array when true, an object otherwise.
    if (AWantArray ? !AResult.is_array() : !AResult.is_object()) {
        if (IgnoreJsonParseErrors)
            return false;
        throw EInvalidCast();
    }
    return true;
}

bool Deserialize::FillNew(TSerializableObject *AObject, const TJsonValue &AJsonObject, bool AIgnoreMissingJSonFields)
{
    // Any Exception from the hooks or the reading is caught and reported as false; fields set
    // before it stay set.
    try {
        AObject->DoBeforeDeserialize();
        DoProcessJSon(AObject, AJsonObject, AIgnoreMissingJSonFields);
        AObject->DoAfterDeserialize(AJsonObject);
        return true;
    } catch (const Exception &) {
        return false;
    }
}

void Deserialize::FromJSon(TSerializableObject *ASerializableObject, const QString &AJsonString,
                           bool AIgnoreMissingJSonFields)
{
    TJsonValue json;
    // Unparsable or null text leaves the object untouched, or throws when parse errors are not
    // ignored.
    if (!ParseText(AJsonString, false, json))
        return;
    DoFromJSon(ASerializableObject, &json, AIgnoreMissingJSonFields);
}

void TSerializableObject::Assign(const TSerializableObject *ASource)
{
    // Copies by a round trip: the source is written with its no-store fields, then read with
    // missing members ignored, so fields absent from the JSON keep this object's values. The
    // source's write hooks run, but this object's read hooks do not, because DoProcessJSon is
    // called directly.
    const TJsonValue json = Serialize::DoToJsonObject(const_cast<TSerializableObject *>(ASource), true, false);
    Deserialize::DoProcessJSon(this, json, true);
}
