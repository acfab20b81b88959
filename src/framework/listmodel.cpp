#include "framework/listmodel.h"

#include <QLocale>

#include "data/database.h"

namespace lanyi {

namespace {
constexpr int kMaxCachedPages = 64;
}

ListModel::ListModel(Database& db, QObject* parent) : QAbstractTableModel(parent), m_db(db) {}

void ListModel::open() {
    // Read everything first, so that an error leaves the old rows in place.
    const QSqlRecord rec = m_db.exec(m_query.emptySql()).record();
    const SqlCondition w = m_query.where();
    QSqlQuery q = m_db.exec(m_query.keySql(), w.binds);
    QVector<qint64> keys;
    QHash<qint64, int> rowOfKey;
    while (q.next()) {
        const qint64 k = q.value(0).toLongLong();
        rowOfKey.insert(k, int(keys.size()));
        keys.push_back(k);
    }

    QList<ListColumn> cols;
    for (int i = 0; i < rec.count(); ++i) {
        const QString f = rec.fieldName(i);
        ListColumn c{f, f, true};
        // The key column shows the row number.
        if (f.compare(m_query.keyColumn.section('.', -1), Qt::CaseInsensitive) == 0) c.caption = QStringLiteral("序号");
        // Keep captions and visibility already applied to the same field.
        for (const ListColumn& old : std::as_const(m_columns)) {
            if (old.field.compare(f, Qt::CaseInsensitive) == 0) {
                c.caption = old.caption;
                c.visible = old.visible;
            }
        }
        cols << c;
    }

    beginResetModel();
    m_columns = cols;
    m_keys = std::move(keys);
    m_rowOfKey = std::move(rowOfKey);
    m_pages.clear();
    m_lru.clear();
    m_open = true;
    endResetModel();
}

int ListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_keys.size()); }

int ListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QStringList ListModel::fieldNames() const {
    QStringList out;
    for (const ListColumn& c : m_columns) out << c.field;
    return out;
}

int ListModel::fieldIndex(const QString& field) const {
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

void ListModel::setColumnLayout(const QList<ListColumn>& layout) {
    for (const ListColumn& l : layout) {
        const int i = fieldIndex(l.field);
        if (i < 0) continue;  // a stored column the query no longer has
        m_columns[i].caption = l.caption;
        m_columns[i].visible = l.visible;
    }
    if (!m_columns.isEmpty()) emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

QList<int> ListModel::visibleColumns() const {
    QList<int> out;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].visible) out << i;
    }
    return out;
}

void ListModel::loadPage(int page) const {
    const int first = page * kPageSize;
    const int n = std::min<int>(kPageSize, int(m_keys.size()) - first);
    if (n <= 0) return;
    QVariantList binds;
    binds.reserve(kPageSize);
    for (int i = 0; i < kPageSize; ++i) binds << m_keys[first + std::min(i, n - 1)];  // one statement text for every page
    QSqlQuery q = m_db.exec(m_query.pageSql(kPageSize), binds);
    const int keyCol = q.record().indexOf(m_query.keyColumn.section('.', -1));
    QVector<QVector<QVariant>> rows(n);
    const int cols = int(m_columns.size());
    while (q.next()) {
        const int r = m_rowOfKey.value(q.value(keyCol < 0 ? 0 : keyCol).toLongLong(), -1) - first;
        if (r < 0 || r >= n) continue;
        QVector<QVariant> v(cols);
        for (int c = 0; c < cols; ++c) v[c] = q.value(c);
        rows[r] = std::move(v);
    }
    m_pages.insert(page, std::move(rows));
    m_lru.push_front(page);
    ++m_pagesRead;
    while (int(m_lru.size()) > kMaxCachedPages) {
        m_pages.remove(m_lru.back());
        m_lru.pop_back();
    }
}

const QVector<QVariant>* ListModel::rowData(int row) const {
    if (row < 0 || row >= m_keys.size()) return nullptr;
    const int page = row / kPageSize;
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        try {
            loadPage(page);
        } catch (const DbError&) {
            return nullptr;  // a row that vanished or a lost connection shows empty
        }
        it = m_pages.find(page);
        if (it == m_pages.end()) return nullptr;
    } else if (m_lru.front() != page) {
        m_lru.remove(page);
        m_lru.push_front(page);
    }
    const auto& v = (*it)[row % kPageSize];
    return v.isEmpty() ? nullptr : &v;
}

QVariant ListModel::value(int row, int column) const {
    const auto* r = rowData(row);
    if (!r || column < 0 || column >= r->size()) return {};
    return r->at(column);
}

QVariant ListModel::value(int row, const QString& field) const { return value(row, fieldIndex(field)); }

QString ListModel::displayText(int row, int column) const {
    if (column == 0 && m_columns.value(0).caption == QStringLiteral("序号")) return QString::number(row + 1);
    const QVariant v = value(row, column);
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        return QLocale::c().toString(v.toDouble(), 'f', m_decimals);
    }
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString();
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return displayText(index.row(), index.column());
    if (role == RawRole) return value(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        const QVariant v = value(index.row(), index.column());
        const int t = v.typeId();
        if (t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    return m_columns.value(section).caption;
}

}  // namespace lanyi
