/*
 * Turns a list grid into an ExportTable of headers, cells and totals, and writes it as an xlsx
 * workbook through libxlsxwriter, a UTF-8 CSV with a byte-order mark, an HTML table or an RTF
 * table. exportTableOf reads cells from the model on demand through a closure. withTotalsRow folds
 * the totals into one extra last row, and writeExport dispatches on the format. Each writer throws
 * std::runtime_error when the file cannot be written, and text files go through QSaveFile, so a
 * failed write leaves any earlier file in place.
 */
#include "framework/exportwriters.h"

#include <xlsxwriter.h>

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QTextStream>
#include <algorithm>
#include <stdexcept>

#include "data/textutil.h"
#include "framework/listmodel.h"

namespace lanyi {

QStringList exportFilters() {
    return {QStringLiteral("Excel表格 (*.xlsx)"), QStringLiteral("文本文件 (*.csv *.txt)"),
            QStringLiteral("网页 (*.htm *.html)"), QStringLiteral("Word文件 (*.rtf)")};
}

// The filter index is cast straight to the enum; only 1 to 4 are accepted, and anything else gives
// nothing.
std::optional<ExportFormat> exportFormatForFilter(int i) {
    if (i < 1 || i > 4) return std::nullopt;
    return ExportFormat(i);
}

QString exportExtension(ExportFormat f) {
    switch (f) {
        case ExportFormat::Xlsx:
            return QStringLiteral("xlsx");
        case ExportFormat::Text:
            return QStringLiteral("csv");
        case ExportFormat::Html:
            return QStringLiteral("htm");
        case ExportFormat::Rtf:
            return QStringLiteral("rtf");
    }
    return {};
}

QString exportFileName(const QString& name, ExportFormat f) {
    // Any extension the chosen type lists is kept ("a.txt" as text stays "a.txt").
    QStringList accepted{exportExtension(f)};
    if (f == ExportFormat::Text) accepted << QStringLiteral("txt");
    if (f == ExportFormat::Html) accepted << QStringLiteral("html");
    for (const QString& ext : accepted) {
        if (name.endsWith('.' + ext, Qt::CaseInsensitive)) return name;
    }
    // Otherwise the default extension is appended, so "a.xls" exported as xlsx becomes
    // "a.xls.xlsx".
    return name + '.' + exportExtension(f);
}

ExportTable exportTableOf(const ListModel& model, const QString& title, const QString& range) {
    model.readAllKeys();
    ExportTable t;
    t.title = title;
    t.range = range;
    // Only visible columns go out, in visible order; col in the closure indexes into cols, not
    // into the model.
    const QList<int> cols = model.visibleColumns();
    for (int c : cols) t.headers << model.columns()[c].caption;
    t.rowCount = model.rowCount();
    // The closure holds a reference to the model, so the table is usable only while the model
    // lives and its rows stay as they were.
    t.cell = [&model, cols](int row, int col) -> ExportCell {
        const int c = cols[col];
        const CellKind kind = model.cellKind(row, c);
        // Only figures carry decimals; every other kind gets 0.
        return {model.displayText(row, c), kind, kind == CellKind::Figure ? model.decimalsOf(c) : 0};
    };
    if (model.hasTotals()) {
        for (int c : cols) {
            // An untotalled column gets an empty cell, so totals lines up with headers.
            t.totals << (model.isTotalled(c)
                             ? ExportCell{model.totalText(c), CellKind::Figure, model.decimalsOf(c)}
                             : ExportCell{});
        }
        // The first visible column's total cell is replaced by the caption, even when that column
        // is totalled.
        t.totals[0] = ExportCell{QStringLiteral("合计")};
    }
    return t;
}

ExportTable withTotalsRow(const ExportTable& table) {
    // A table without totals is returned unchanged.
    if (table.totals.isEmpty()) return table;
    ExportTable t = table;
    t.totals.clear();
    t.rowCount = table.rowCount + 1;
    // The original table is captured by copy, so rows below its count still come from its cell
    // closure; the extra row reads totals by column, and value() gives an empty cell past the end.
    t.cell = [table](int row, int col) -> ExportCell {
        return row < table.rowCount ? table.cell(row, col) : table.totals.value(col);
    };
    return t;
}

QString sheetNameOf(const QString& title) {
    QString name;
    int length = 0;
    // Whitespace is collapsed first and the name is counted in code points, so a character outside
    // the BMP is never split; at most 31 are kept, Excel's limit.
    for (const char32_t ch : title.simplified().toUcs4()) {
        if (length == 31) break;
        name +=
            QStringLiteral("[]:*?/\\").contains(QChar(ch)) ? QStringLiteral("_") : QString::fromUcs4(&ch, 1);
        ++length;
    }
    // Excel refuses a name that begins or ends with an apostrophe, and keeps "History" for itself.
    if (name.startsWith('\'')) name[0] = '_';
    if (name.endsWith('\'')) name[name.size() - 1] = '_';
    // An empty title, or one of spaces only, gets the default name.
    if (name.isEmpty()) return QStringLiteral("Sheet1");
    if (name.compare(QStringLiteral("History"), Qt::CaseInsensitive) == 0) name += '_';
    return name;
}

namespace {

// Every writer reports failure through this exception, with the path in the message.
[[noreturn]] void cannotWrite(const QString& path) {
    throw std::runtime_error(QStringLiteral("不能写入文件：%1").arg(path).toStdString());
}

bool isNumeric(CellKind k) {
    return k == CellKind::Figure || k == CellKind::Integer;
}

// The formats of one workbook, made once each.
class XlsxFormats {
public:
    explicit XlsxFormats(lxw_workbook* wb) : m_wb(wb) {}
    // Formats are keyed by number-format pattern, so each pattern gets one format per workbook;
    // the workbook owns them until it is closed.
    lxw_format* numbers(const QString& pattern) {
        auto it = m_formats.find(pattern);
        if (it != m_formats.end()) return *it;
        lxw_format* f = workbook_add_format(m_wb);
        format_set_num_format(f, pattern.toUtf8().constData());
        m_formats.insert(pattern, f);
        return f;
    }
    lxw_format* figure(int decimals) {
        // For example, 2 decimals gives "0.00", and 0 or fewer gives "0".
        return numbers(decimals > 0 ? QStringLiteral("0.") + QString(decimals, '0') : QStringLiteral("0"));
    }

private:
    lxw_workbook* m_wb;
    QHash<QString, lxw_format*> m_formats;
};

// The cell as the grid shows it: a figure as the number of its rounded text
// (never the double it was summed to), a date as a date, anything that does
// not read as its kind as text.
void writeXlsxCell(lxw_worksheet* ws, lxw_row_t r, lxw_col_t c, const ExportCell& cell,
                   XlsxFormats& formats) {
    // Empty cells are left blank rather than written as empty strings.
    if (cell.text.isEmpty()) return;
    if (isNumeric(cell.kind)) {
        bool ok = false;
        const double v = cell.text.toDouble(&ok);
        if (ok) {
            worksheet_write_number(ws, r, c, v,
                                   formats.figure(cell.kind == CellKind::Figure ? cell.decimals : 0));
            return;
        }
    } else if (cell.kind == CellKind::Date) {
        // A text longer than 10 characters is read as date and time, otherwise as an ISO date at
        // midnight; one that does not parse falls through to text.
        const QDateTime dt = cell.text.size() > 10
                                 ? QDateTime::fromString(cell.text, QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                 : QDateTime(QDate::fromString(cell.text, Qt::ISODate), QTime(0, 0));
        if (dt.isValid()) {
            // Seconds go in as a double, the type libxlsxwriter uses for that field.
            lxw_datetime d{
                dt.date().year(),          uint8_t(dt.date().month()),  uint8_t(dt.date().day()),
                uint8_t(dt.time().hour()), uint8_t(dt.time().minute()), double(dt.time().second())};
            worksheet_write_datetime(
                ws, r, c, &d,
                formats.numbers(cell.text.size() > 10 ? QStringLiteral("yyyy-mm-dd hh:mm:ss")
                                                      : QStringLiteral("yyyy-mm-dd")));
            return;
        }
    }
    // The "@" text format keeps Excel from reading codes such as 001 as numbers.
    worksheet_write_string(ws, r, c, cell.text.toUtf8().constData(), formats.numbers(QStringLiteral("@")));
}

void writeXlsx(const QString& path, const ExportTable& t) {
    // encodeName gives the path in the local file-system encoding the C library expects.
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb) cannotWrite(path);
    const QByteArray sheet = sheetNameOf(t.title).toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.constData());
    // The workbook is closed before throwing, so it is freed.
    if (!ws) {
        workbook_close(wb);
        cannotWrite(path);
    }
    XlsxFormats formats(wb);
    lxw_format* heading = workbook_add_format(wb);
    format_set_bold(heading);
    format_set_font_size(heading, 14);
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    // The title, the time the rows are of, then the header.
    constexpr lxw_row_t kHeaderRow = 2;
    if (!t.title.isEmpty()) worksheet_write_string(ws, 0, 0, t.title.toUtf8().constData(), heading);
    if (!t.range.isEmpty()) worksheet_write_string(ws, 1, 0, t.range.toUtf8().constData(), nullptr);
    for (int c = 0; c < t.headers.size(); ++c) {
        worksheet_write_string(ws, kHeaderRow, lxw_col_t(c), t.headers[c].toUtf8().constData(), bold);
    }
    worksheet_freeze_panes(ws, kHeaderRow + 1, 0);
    // Columns as wide as their longest text (a Chinese character counts twice), within reason.
    QList<int> widths;
    // Widths start at each header's display width and grow with each cell written.
    for (const QString& h : t.headers) widths << displayColumns(h);
    for (int r = 0; r < t.rowCount; ++r) {
        for (int c = 0; c < t.headers.size(); ++c) {
            const ExportCell cell = t.cell(r, c);
            writeXlsxCell(ws, lxw_row_t(kHeaderRow + 1 + r), lxw_col_t(c), cell, formats);
            widths[c] = std::max(widths[c], displayColumns(cell.text));
        }
    }
    // Two columns of padding are added, then the width is held between 8 and 60: a longest text of
    // 70 gives 60, one of 3 gives 8.
    for (int c = 0; c < widths.size(); ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::clamp(widths[c] + 2, 8, 60), nullptr);
    // libxlsxwriter writes the file at close, so most write errors surface here.
    if (workbook_close(wb) != LXW_NO_ERROR) cannotWrite(path);
}

QString csvField(const QString& s) {
    // A field with a comma, quote or line break is quoted, with inner quotes doubled, so a"b
    // becomes "a""b".
    if (s.contains(',') || s.contains('"') || s.contains('\n') || s.contains('\r')) {
        return '"' + QString(s).replace('"', QStringLiteral("\"\"")) + '"';
    }
    return s;
}

QString htmlEscape(const QString& s) {
    return s.toHtmlEscaped();
}

QString rtfEscape(const QString& s) {
    QString out;
    for (const QChar ch : s) {
        const ushort u = ch.unicode();
        // RTF control characters are escaped with a backslash.
        if (ch == '\\' || ch == '{' || ch == '}') {
            out += '\\';
            out += ch;
        } else if (ch == '\n') {
            out += QStringLiteral("\\line ");
        } else if (u < 0x80) {
            out += ch;
        } else {
            // \uN takes a signed 16-bit number, followed by one fallback character.
            out += QStringLiteral("\\u%1?").arg(qint16(u));
        }
    }
    return out;
}

void writeText(const QString& path, const QString& text, bool bom) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) cannotWrite(path);
    // The byte-order mark is written for CSV only, so Excel reads the file as UTF-8.
    if (bom) f.write("\xEF\xBB\xBF");
    f.write(text.toUtf8());
    // The target is not replaced until commit succeeds.
    if (!f.commit()) cannotWrite(path);
}

}  // namespace

void writeExport(const QString& path, ExportFormat format, const ExportTable& table) {
    // Totals become the last data row for every format, so each writer deals with rows alone.
    const ExportTable t = withTotalsRow(table);
    const int cols = int(t.headers.size());
    switch (format) {
        case ExportFormat::Xlsx:
            writeXlsx(path, t);
            return;
        case ExportFormat::Text: {
            QString s;
            QStringList line;
            for (const QString& h : t.headers) line << csvField(h);
            // CRLF line ends are used throughout, the header line included.
            s += line.join(',') + QStringLiteral("\r\n");
            for (int r = 0; r < t.rowCount; ++r) {
                line.clear();
                for (int c = 0; c < cols; ++c) line << csvField(t.cell(r, c).text);
                s += line.join(',') + QStringLiteral("\r\n");
            }
            writeText(path, s, true);
            return;
        }
        case ExportFormat::Html: {
            QString s =
                QStringLiteral(
                    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head><body>\n"
                    "<h3>%1</h3>\n")
                    .arg(htmlEscape(t.title));
            // The range paragraph appears only when a range is set; the title goes into both
            // <title> and the heading, even when empty.
            if (!t.range.isEmpty()) s += QStringLiteral("<p>%1</p>\n").arg(htmlEscape(t.range));
            s += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>");
            for (const QString& h : t.headers) s += QStringLiteral("<th>%1</th>").arg(htmlEscape(h));
            s += QStringLiteral("</tr>\n");
            for (int r = 0; r < t.rowCount; ++r) {
                s += QStringLiteral("<tr>");
                for (int c = 0; c < cols; ++c) {
                    const ExportCell v = t.cell(r, c);
                    // Numeric cells are right-aligned, as in the grid.
                    s += (isNumeric(v.kind) ? QStringLiteral("<td align=\"right\">%1</td>")
                                            : QStringLiteral("<td>%1</td>"))
                             .arg(htmlEscape(v.text));
                }
                s += QStringLiteral("</tr>\n");
            }
            s += QStringLiteral("</table>\n</body></html>\n");
            writeText(path, s, false);
            return;
        }
        case ExportFormat::Rtf: {
            QString s = QStringLiteral(
                "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 "
                "SimSun;}}\\uc1\\f0\\fs20\n");
            auto row = [&](const QStringList& cells) {
                s += QStringLiteral("\\trowd\\trgaph60");
                for (int c = 0; c < cells.size(); ++c) {
                    // Every column is 1800 twips (1.25 in) wide, with cell c ending at (c+1)*1800;
                    // the third ends at 5400.
                    s += QStringLiteral(
                             "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx%1")
                             .arg((c + 1) * 1800);
                }
                s += '\n';
                for (const QString& cell : cells)
                    s += QStringLiteral("\\pard\\intbl %1\\cell\n").arg(rtfEscape(cell));
                s += QStringLiteral("\\row\n");
            };
            // The header row is built the same way as the data rows, with no bold.
            row(t.headers);
            for (int r = 0; r < t.rowCount; ++r) {
                QStringList cells;
                for (int c = 0; c < cols; ++c) cells << t.cell(r, c).text;
                row(cells);
            }
            // \pard ends the table, so anything after it falls outside it.
            s += QStringLiteral("\\pard\n}\n");
            writeText(path, s, false);
            return;
        }
    }
}

}  // namespace lanyi
