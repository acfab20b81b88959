#include "reports/reportoutput.h"

#include <QJsonObject>
#include <QStringList>

#include "framework/exportwriters.h"

namespace lanyi {

namespace {

bool isNumber(const QVariant& v) {
    const int t = v.typeId();
    return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double || t == QMetaType::Float;
}

QString csvField(const QString& s) {
    if (!s.contains(',') && !s.contains('"') && !s.contains('\n') && !s.contains('\r')) return s;
    QString q = s;
    q.replace('"', QStringLiteral("\"\""));
    return '"' + q + '"';
}

}  // namespace

QJsonArray tableJson(const ExportTable& table) {
    QJsonArray rows;
    for (int r = 0; r < table.rowCount; ++r) {
        QJsonObject o;
        for (int c = 0; c < table.headers.size(); ++c) {
            const QVariant v = table.cell(r, c);
            o.insert(table.headers[c], isNumber(v) ? QJsonValue(v.toDouble()) : QJsonValue(v.toString()));
        }
        rows.append(o);
    }
    return rows;
}

QString tableCsv(const ExportTable& rows) {
    const ExportTable table = withTotalsRow(rows);
    QString out;
    QStringList line;
    for (const QString& h : table.headers) line << csvField(h);
    out += line.join(',') + '\n';
    for (int r = 0; r < table.rowCount; ++r) {
        line.clear();
        for (int c = 0; c < table.headers.size(); ++c) {
            const QVariant v = table.cell(r, c);
            line << csvField(v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15)
                                                             : v.toString());
        }
        out += line.join(',') + '\n';
    }
    return out;
}

}  // namespace lanyi
