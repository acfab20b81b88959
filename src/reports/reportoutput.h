#pragma once
// A report's or list's rows as lanyi-cli prints them: the visible columns
// under their captions, each cell as the grid shows it.

#include <QByteArray>
#include <QString>

namespace lanyi {

struct ExportTable;

// JSON: an array of one object per row, keyed by caption in column order.
// A figure or whole number is a JSON number written as the grid's text
// ("8.88", never the 8.879999999999999 it was summed to; null when empty),
// everything else a string (codes keep their leading zeros). The 合计 row is
// left out.
QByteArray tableJson(const ExportTable& table);
// CSV (RFC 4180 quoting): a header line of captions, the rows, then the
// 合计 row when the table has figures.
QString tableCsv(const ExportTable& table);

}  // namespace lanyi
