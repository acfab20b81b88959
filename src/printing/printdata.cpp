#include "printing/printdata.h"

#include <QSqlQueryModel>
#include <cmath>

#include "framework/listmodel.h"

namespace lanyi {

namespace {

// Whether a cell's text is its raw number as shown (rounded to the text's decimals).
bool showsNumber(const QString& text, const QVariant& raw) {
    const int t = raw.typeId();
    if (t != QMetaType::Double && t != QMetaType::Float && t != QMetaType::Int && t != QMetaType::LongLong &&
        t != QMetaType::UInt && t != QMetaType::ULongLong)
        return false;
    bool ok = false;
    const double shown = text.toDouble(&ok);
    if (!ok) return false;
    const int point = int(text.indexOf('.'));
    const int decimals = point < 0 ? 0 : int(text.size()) - point - 1;
    return std::abs(shown - raw.toDouble()) <= 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9);
}
int indexOfField(const QStringList& fields, const QString& field) {
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).compare(field, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}
}  // namespace

bool PrintDataSet::hasField(const QString& field) const {
    return indexOfField(fieldNames(), field) >= 0;
}

RecordDataSet::RecordDataSet(QList<QSqlRecord> rows, int current, QStringList fields)
    : m_rows(std::move(rows)), m_fields(std::move(fields)), m_current(current) {
    if (m_fields.isEmpty() && !m_rows.isEmpty()) {
        for (int i = 0; i < m_rows.first().count(); ++i) m_fields << m_rows.first().fieldName(i);
    }
}

QVariant RecordDataSet::value(int row, const QString& field) const {
    if (row < 0 || row >= rowCount()) return {};
    const QSqlRecord& r = m_rows.at(row);
    const int i = r.indexOf(field);  // QSqlRecord compares case-insensitively
    return i < 0 ? QVariant() : r.value(i);
}

RowListDataSet::RowListDataSet(QStringList fields, QList<QVariantList> rows, int current)
    : m_fields(std::move(fields)), m_rows(std::move(rows)), m_current(current) {}

QVariant RowListDataSet::value(int row, const QString& field) const {
    if (row < 0 || row >= rowCount()) return {};
    const int i = indexOfField(m_fields, field);
    return i < 0 || i >= m_rows.at(row).size() ? QVariant() : m_rows.at(row).at(i);
}

ModelDataSet::ModelDataSet(const QAbstractItemModel* model, int current, QStringList fields)
    : m_model(model), m_fields(std::move(fields)), m_current(current) {
    if (!model) return;
    // The program's own models read their rows a page at a time: every key
    // first, so the printout is of one state of the data.
    if (model->metaObject()->indexOfMethod("readAllKeys()") >= 0)
        QMetaObject::invokeMethod(const_cast<QAbstractItemModel*>(model), "readAllKeys",
                                  Qt::DirectConnection);
    if (!m_fields.isEmpty()) return;
    // The program's own models name their fields; the captions may be renamed.
    if (const QVariant named = model->property("fieldNames"); named.isValid()) {
        m_fields = named.toStringList();
        if (!m_fields.isEmpty()) return;
    }
    if (const auto* sql = qobject_cast<const QSqlQueryModel*>(model)) {
        const QSqlRecord r = sql->record();
        for (int i = 0; i < r.count(); ++i) m_fields << r.fieldName(i);
    }
    if (m_fields.isEmpty()) {
        for (int c = 0; c < model->columnCount(); ++c)
            m_fields << model->headerData(c, Qt::Horizontal).toString();
    }
}

int ModelDataSet::rowCount() const {
    return m_model ? m_model->rowCount() : 0;
}

int ModelDataSet::currentRow() const {
    const int n = rowCount();
    return n == 0 ? -1 : std::clamp(m_current, 0, n - 1);
}

QVariant ModelDataSet::value(int row, const QString& field) const {
    if (!m_model || row < 0 || row >= rowCount()) return {};
    const int c = indexOfField(m_fields, field);
    if (c < 0) return {};
    const QModelIndex at = m_model->index(row, c);
    const QVariant shown = m_model->data(at, Qt::DisplayRole);
    // A number prints as a number (summed, aligned, formatted by the template)
    // when the cell shows that number; a row number shown over a key stays as shown.
    const QVariant raw = m_model->data(at, ListModel::RawRole);
    return showsNumber(shown.toString(), raw) ? raw : shown;
}

}  // namespace lanyi
