/*
 * Restores the serialiser's process-wide options to the same values their declarations give.
 */
#include "uSO.Options.h"

void ResetSerializeOptions()
{
    SerializeCompactJson = true;
    DefaultJsonDateTimeBehavior = dtbNormal;
    AlwaysSerializeClassName = true;
    JsonFieldNameCase = 0;
    IgnoreJsonParseErrors = true;
    ArrayValueSeparator = QStringLiteral(", ");
}
