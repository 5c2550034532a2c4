#pragma once

// The replaceable texts of grid and editor widgets.

#include <QString>

// The replaceable texts of our grid and editor widgets. Each starts as its English text and is
// replaced by its translation on every language change. Main thread only.
enum class TGridResourceString : int {
    rsEditCancel,
    rsEditOK,
    rsDateConvertError,
    rsNumericConvertError,
    rsTimeConvertError,
    rsInvalidInput,
    rsValueOutOfBounds,
    rsDialogOK,
    rsDialogCancel,
    rsDialogClose,
    rsMenuCut,
    rsMenuCopy,
    rsMenuPaste,
    rsMenuDelete,
    rsMenuLoad,
    rsMenuSaveAs,
    rsDateClear,
    rsDateNow,
    rsDateOK,
    rsDateToday,
    rsInvalidDate,
    rsError,
    rsInvalidNumber,
    rsDeleteRecord,
    rsDeleteSelectedRecords,
    rsNoDataToDisplay,
    rsNewItemRow,
    rsFilterIsEmpty,
    rsCustomization,
    rsColumns,
    rsGroupByBoxHint,
    rsCustomize,
    rsSelectVisibleColumns,
    rsBands,
    rsSelectVisibleBands,
    rsRows,
    rsExportHtml,
    rsExportXml,
    rsExportText,
    rsExportExcel,
    rsSortNone,
    rsSortAscending,
    rsSortDescending,
    rsClearSorting,
    rsGroupByThisField,
    rsRemoveFromGrouping,
    rsGroupByBox,
    rsAlignment,
    rsAlignLeft,
    rsAlignRight,
    rsAlignCenter,
    rsRemoveThisColumn,
    rsFieldChooser,
    rsBestFit,
    rsBestFitAllColumns,
    rsFooter,
    rsGroupFooters,
    rsSummarySum,
    rsSummaryMin,
    rsSummaryMax,
    rsSummaryCount,
    rsSummaryAverage,
    rsSummaryNone,
};

constexpr int GridResourceStringCount = static_cast<int>(TGridResourceString::rsSummaryNone) + 1;

// The English text the string starts with, also the key of its translation.
QString GridResourceStringSource(TGridResourceString AId);
QString GridResourceString(TGridResourceString AId);
void SetGridResourceString(TGridResourceString AId, const QString &AText);
