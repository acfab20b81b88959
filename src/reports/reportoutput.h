#pragma once
// A report's rows as lanyi-cli prints them: the visible columns under their
// captions, figures as numbers, everything else as the grid shows it.

#include <QJsonArray>
#include <QString>

namespace lanyi {

struct ExportTable;

QJsonArray tableJson(const ExportTable& table);
// CSV (RFC 4180 quoting): a header line of captions, the rows, then the
// 合计 row when the table has figures (JSON keeps to the rows).
QString tableCsv(const ExportTable& table);

}  // namespace lanyi
