/*
 * Turns an ExportTable into the text lanyi-cli prints. tableJson writes an indented array with one
 * object per row, keying each value by caption through jsonString and writing it through
 * jsonValue. tableCsv first passes the table through withTotalsRow, then writes a caption line and
 * one line per row, quoting each cell through csvField. Both walk table.rowCount rows and
 * table.headers columns, reading cells through table.cell.
 */
#include "reports/reportoutput.h"

#include <QRegularExpression>
#include <QStringList>

#include "framework/exportwriters.h"

namespace lanyi {

namespace {

QString csvField(const QString& s) {
    // Only text with a comma, quote or line break is wrapped, and its inner quotes are doubled, so
    // a"b becomes "a""b" while 8.88 stays bare.
    if (!s.contains(',') && !s.contains('"') && !s.contains('\n') && !s.contains('\r')) return s;
    QString q = s;
    q.replace('"', QStringLiteral("\"\""));
    return '"' + q + '"';
}

QString jsonString(const QString& s) {
    QString out = QStringLiteral("\"");
    for (const QChar ch : s) {
        switch (ch.unicode()) {
            case '"':
                out += QStringLiteral("\\\"");
                break;
            case '\\':
                out += QStringLiteral("\\\\");
                break;
            case '\n':
                out += QStringLiteral("\\n");
                break;
            case '\r':
                out += QStringLiteral("\\r");
                break;
            case '\t':
                out += QStringLiteral("\\t");
                break;
            default:
                if (ch.unicode() < 0x20) {
                    out += QStringLiteral("\\u%1").arg(int(ch.unicode()), 4, 16, QLatin1Char('0'));
                } else {
                    out += ch;
                }
        }
    }
    return out + '"';
}

// The cell's JSON value: a number in the very digits the grid shows.
QString jsonValue(const ExportCell& cell) {
    // The pattern allows an optional minus, no leading zeros and digits after a point, so "-0.50"
    // is written as a number while "007", ".5" or "1,234" stay strings.
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?$"));
    if (cell.kind == CellKind::Figure || cell.kind == CellKind::Integer) {
        if (cell.text.isEmpty()) return QStringLiteral("null");
        if (number.match(cell.text).hasMatch()) return cell.text;
    }
    return jsonString(cell.text);
}

}  // namespace

QByteArray tableJson(const ExportTable& table) {
    QString out = QStringLiteral("[\n");
    for (int r = 0; r < table.rowCount; ++r) {
        out += QStringLiteral("    {\n");
        for (int c = 0; c < table.headers.size(); ++c) {
            out += QStringLiteral("        ") + jsonString(table.headers[c]) + QStringLiteral(": ") +
                   jsonValue(table.cell(r, c)) + (c + 1 < table.headers.size() ? ",\n" : "\n");
        }
        // The last object gets no trailing comma, and a table with no rows gives just the
        // brackets.
        out += r + 1 < table.rowCount ? QStringLiteral("    },\n") : QStringLiteral("    }\n");
    }
    out += QStringLiteral("]\n");
    return out.toUtf8();
}

QString tableCsv(const ExportTable& rows) {
    // Works on the copy that withTotalsRow returns, so every row that copy holds is written the
    // same way, including any appended row.
    const ExportTable table = withTotalsRow(rows);
    QString out;
    QStringList line;
    for (const QString& h : table.headers) line << csvField(h);
    out += line.join(',') + '\n';
    for (int r = 0; r < table.rowCount; ++r) {
        line.clear();
        for (int c = 0; c < table.headers.size(); ++c) line << csvField(table.cell(r, c).text);
        out += line.join(',') + '\n';
    }
    return out;
}

}  // namespace lanyi
