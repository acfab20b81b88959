#pragma once
// Writing the visible columns of a list to a file: spreadsheet (.xlsx),
// text (CSV, UTF-8 with a byte-order mark so spreadsheet programs read the
// Chinese), HTML and rich text.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace lanyi {

class ListModel;

enum class ExportFormat { Xlsx = 1, Text = 2, Html = 3, Rtf = 4 };

// The save dialog's filters, in the order of the format numbers.
QStringList exportFilters();
std::optional<ExportFormat> exportFormatForFilter(int oneBasedIndex);
QString exportExtension(ExportFormat f);
// Appends ".<ext>" unless the name already ends with it (any case).
QString exportFileName(const QString& name, ExportFormat f);

struct ExportTable {
    QString title;
    QStringList headers;
    int rowCount = 0;
    // A number (written as a number to the spreadsheet) or a text.
    std::function<QVariant(int row, int column)> cell;
    // The 合计 row written under the rows: "合计" first, then a sum (a number)
    // or nothing per column; empty when the table has no figures.
    QVariantList totals;
};

// The table with its 合计 row as one more row (as the files show it).
ExportTable withTotalsRow(const ExportTable& table);

// The visible columns of a list with their captions, every row, as shown.
ExportTable exportTableOf(const ListModel& model, const QString& title);

// Throws std::runtime_error with a Chinese message when the file cannot be written.
void writeExport(const QString& path, ExportFormat format, const ExportTable& table);

}  // namespace lanyi
