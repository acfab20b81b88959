#pragma once
// Writing the visible columns of a list or report to a file as the grid
// shows them: spreadsheet (.xlsx: a sheet named after the title, the title
// and the time above the header, figures as numbers with the grid's decimals,
// dates as dates, codes as text), text (CSV, UTF-8 with a byte-order mark so
// spreadsheet programs read the Chinese), HTML and rich text.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "framework/cellkind.h"

namespace lanyi {

class ListModel;

enum class ExportFormat { Xlsx = 1, Text = 2, Html = 3, Rtf = 4 };

// The save dialog's filters, in the order of the format numbers.
QStringList exportFilters();
std::optional<ExportFormat> exportFormatForFilter(int oneBasedIndex);
QString exportExtension(ExportFormat f);
// Appends ".<ext>" unless the name already ends with it (any case).
QString exportFileName(const QString& name, ExportFormat f);

// One cell as the grid shows it, and what it is: the spreadsheet gets a
// figure as a number with that many decimals, a date as a date, and text as
// text even when it looks like a number (a code such as 000123).
struct ExportCell {
    QString text;
    CellKind kind = CellKind::Text;
    int decimals = 0;  // of a figure
};

struct ExportTable {
    QString title;
    // The time the rows are of ("查询日期：2026-06-01 至 2026-06-30"); empty when none.
    QString range;
    QStringList headers;
    int rowCount = 0;
    std::function<ExportCell(int row, int column)> cell;
    // The 合计 row written under the rows: "合计" first, then a sum (a
    // figure) or nothing per column; empty when the table has no figures.
    QList<ExportCell> totals;
};

// The table with its 合计 row as one more row (as the files show it).
ExportTable withTotalsRow(const ExportTable& table);

// The visible columns of a list with their captions, every row, as shown.
ExportTable exportTableOf(const ListModel& model, const QString& title, const QString& range = {});

// The worksheet's name for a title: Excel takes at most 31 characters and
// none of []:*?/\ (each becomes "_").
QString sheetNameOf(const QString& title);

// Throws std::runtime_error with a Chinese message when the file cannot be written.
void writeExport(const QString& path, ExportFormat format, const ExportTable& table);

}  // namespace lanyi
