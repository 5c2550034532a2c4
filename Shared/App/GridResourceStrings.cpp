/*
 * Keeps the grid texts in process-wide tables indexed by TGridResourceString. Sources holds the
 * English texts. Current holds the texts in use: it is seeded from Sources on first access and
 * overwritten by SetGridResourceString. GridResourceStringSource always reads Sources, so the key
 * of a translation survives any number of replacements. Every accessor checks the id through
 * IndexOf, so an out-of-range id yields an empty string or is ignored.
 */
#include "GridResourceStrings.h"

#include <array>

namespace {

// The order must match the enum, because the array is indexed by each enumerator's value. An extra
// entry fails to compile, and a missing one leaves a null pointer at the end. "OK" and "None" each
// appear twice for different ids, so each one can be replaced separately.
const std::array<const char16_t *, GridResourceStringCount> Sources = {
    u"Cancel",
    u"OK",
    u"Could not convert to date",
    u"Could not convert to numeric value",
    u"Could not convert to time",
    u"Invalid input value. Use escape key to abandon changes",
    u"Value out of bounds",
    u"&OK",
    u"&Cancel",
    u"&Close",
    u"Cu&t",
    u"&Copy",
    u"&Paste",
    u"&Delete",
    u"&Load...",
    u"Save &As...",
    u"Clear",
    u"Now",
    u"OK",
    u"Today",
    u"Invalid Date",
    u"Error",
    u"Invalid numeric value",
    u"Delete record?",
    u"Delete all selected records?",
    u"<No data to display>",
    u"Click here to add a new row",
    u"<Filter is Empty>",
    u"Customization",
    u"Columns",
    u"Drag a column header here to group by that column",
    u"Customize...",
    u"Click here to select visible columns",
    u"Bands",
    u"Click here to select visible bands",
    u"Rows",
    u"Export to Web page (*.html)",
    u"Export to XML document (*.xml)",
    u"Export to text format (*.txt)",
    u"Export to MS Excel (*.xls)",
    u"None",
    u"Sort Ascending",
    u"Sort Descending",
    u"Clear Sorting",
    u"Group By This Field",
    u"Remove from grouping",
    u"Group By Box",
    u"Alignment",
    u"Align Left",
    u"Align Right",
    u"Align Center",
    u"Remove This Column",
    u"Field Chooser",
    u"Best Fit",
    u"Best Fit (all columns)",
    u"Footer",
    u"Group Footers",
    u"Sum",
    u"Min",
    u"Max",
    u"Count",
    u"Average",
    u"None",
};

std::array<QString, GridResourceStringCount> &Current()
{
    // The table is seeded on first use, so every later read and write goes to the same array.
    static std::array<QString, GridResourceStringCount> Texts = [] {
        std::array<QString, GridResourceStringCount> T;
        for (int I = 0; I < GridResourceStringCount; ++I)
            T[I] = QString::fromUtf16(Sources[I]);
        return T;
    }();
    return Texts;
}

int IndexOf(TGridResourceString AId)
{
    const int I = static_cast<int>(AId);
    // Ids cast from values like -1 or GridResourceStringCount give -1.
    return (I >= 0 && I < GridResourceStringCount) ? I : -1;
}

} // namespace

QString GridResourceStringSource(TGridResourceString AId)
{
    const int I = IndexOf(AId);
    return I < 0 ? QString() : QString::fromUtf16(Sources[I]);
}

QString GridResourceString(TGridResourceString AId)
{
    const int I = IndexOf(AId);
    return I < 0 ? QString() : Current()[I];
}

void SetGridResourceString(TGridResourceString AId, const QString &AText)
{
    const int I = IndexOf(AId);
    if (I >= 0)
        Current()[I] = AText;
}
