#pragma once

// The process-wide options of the serialiser.

#include <QString>

// How a date-time value is written: the process default, local time with its offset, UTC
// with "Z", or local time without any zone suffix.
enum TJsonDateTimeBehavior { dtbUseGlobal, dtbNormal, dtbNormalAsUTC, dtbNoTZ };

// Process-wide options of the serialiser. They are set once at start-up by the main thread
// and read without a lock.
inline bool SerializeCompactJson = true;
inline TJsonDateTimeBehavior DefaultJsonDateTimeBehavior = dtbNormal;
inline bool AlwaysSerializeClassName = true;
// 0 keeps JSON keys as derived, 1 upper-cases their first character, 2 lower-cases it.
inline int JsonFieldNameCase = 0;
inline bool IgnoreJsonParseErrors = true;
inline QString ArrayValueSeparator = QStringLiteral(", ");

// Puts every option back to its start-up default.
void ResetSerializeOptions();
