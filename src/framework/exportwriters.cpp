#include "framework/exportwriters.h"

#include <xlsxwriter.h>

#include <QFile>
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
    return name + '.' + exportExtension(f);
}

ExportTable exportTableOf(const ListModel& model, const QString& title) {
    model.readAllKeys();
    ExportTable t;
    t.title = title;
    const QList<int> cols = model.visibleColumns();
    for (int c : cols) t.headers << model.columns()[c].caption;
    t.rowCount = model.rowCount();
    t.cell = [&model, cols](int row, int col) -> QVariant {
        const int c = cols[col];
        if (c == 0 && model.columns()[0].caption == QStringLiteral("序号")) return row + 1;
        const QVariant raw = model.value(row, c);
        if (model.isFlag(c)) return model.displayText(row, c);
        const int type = raw.typeId();
        if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double) return raw;
        return model.displayText(row, c);
    };
    if (model.hasTotals()) {
        for (int c : cols) t.totals << (model.isTotalled(c) ? model.total(c) : QVariant());
        t.totals[0] = QStringLiteral("合计");
    }
    return t;
}

ExportTable withTotalsRow(const ExportTable& table) {
    if (table.totals.isEmpty()) return table;
    ExportTable t = table;
    t.totals.clear();
    t.rowCount = table.rowCount + 1;
    t.cell = [table](int row, int col) -> QVariant {
        return row < table.rowCount ? table.cell(row, col) : table.totals.value(col);
    };
    return t;
}

namespace {

bool isNumber(const QVariant& v) {
    const int t = v.typeId();
    return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double || t == QMetaType::Float;
}

QString textOf(const QVariant& v) {
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

[[noreturn]] void cannotWrite(const QString& path) {
    throw std::runtime_error(QStringLiteral("不能写入文件：%1").arg(path).toStdString());
}

void writeXlsx(const QString& path, const ExportTable& t) {
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb) cannotWrite(path);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    for (int c = 0; c < t.headers.size(); ++c) {
        worksheet_write_string(ws, 0, lxw_col_t(c), t.headers[c].toUtf8().constData(), bold);
    }
    // Columns as wide as their longest text (a Chinese character counts twice), within reason.
    QList<int> widths;
    for (const QString& h : t.headers) widths << displayColumns(h);
    for (int r = 0; r < t.rowCount; ++r) {
        for (int c = 0; c < t.headers.size(); ++c) {
            const QVariant v = t.cell(r, c);
            if (isNumber(v)) {
                worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toDouble(), nullptr);
                widths[c] = std::max(widths[c], int(v.toString().size()));
            } else {
                const QString text = v.toString();
                const QByteArray s = text.toUtf8();
                if (!s.isEmpty())
                    worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), s.constData(), nullptr);
                widths[c] = std::max(widths[c], displayColumns(text));
            }
        }
    }
    for (int c = 0; c < widths.size(); ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::clamp(widths[c] + 2, 8, 60), nullptr);
    if (workbook_close(wb) != LXW_NO_ERROR) cannotWrite(path);
}

QString csvField(const QString& s) {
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
    if (bom) f.write("\xEF\xBB\xBF");
    f.write(text.toUtf8());
    if (!f.commit()) cannotWrite(path);
}

}  // namespace

void writeExport(const QString& path, ExportFormat format, const ExportTable& table) {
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
            s += line.join(',') + QStringLiteral("\r\n");
            for (int r = 0; r < t.rowCount; ++r) {
                line.clear();
                for (int c = 0; c < cols; ++c) line << csvField(textOf(t.cell(r, c)));
                s += line.join(',') + QStringLiteral("\r\n");
            }
            writeText(path, s, true);
            return;
        }
        case ExportFormat::Html: {
            QString s =
                QStringLiteral(
                    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head><body>\n"
                    "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>")
                    .arg(htmlEscape(t.title));
            for (const QString& h : t.headers) s += QStringLiteral("<th>%1</th>").arg(htmlEscape(h));
            s += QStringLiteral("</tr>\n");
            for (int r = 0; r < t.rowCount; ++r) {
                s += QStringLiteral("<tr>");
                for (int c = 0; c < cols; ++c) {
                    const QVariant v = t.cell(r, c);
                    s += (isNumber(v) ? QStringLiteral("<td align=\"right\">%1</td>")
                                      : QStringLiteral("<td>%1</td>"))
                             .arg(htmlEscape(textOf(v)));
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
                    s += QStringLiteral(
                             "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx%1")
                             .arg((c + 1) * 1800);
                }
                s += '\n';
                for (const QString& cell : cells)
                    s += QStringLiteral("\\pard\\intbl %1\\cell\n").arg(rtfEscape(cell));
                s += QStringLiteral("\\row\n");
            };
            row(t.headers);
            for (int r = 0; r < t.rowCount; ++r) {
                QStringList cells;
                for (int c = 0; c < cols; ++c) cells << textOf(t.cell(r, c));
                row(cells);
            }
            s += QStringLiteral("\\pard\n}\n");
            writeText(path, s, false);
            return;
        }
    }
}

}  // namespace lanyi
