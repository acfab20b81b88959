/*
 * Backs a list window with a table model over a ListQuery: open() reads the column layout, the row
 * count, the first chunk of keys and the sums of figure columns, then swaps them in with one model
 * reset. Keys in list order form a prefix that ensureKeys extends on demand, and m_rowOfKey maps
 * each key back to its row. Cells are fetched a page of kPageSize keys at a time and kept in a
 * cache bounded by kMaxCachedPages, ordered most recently used first. displayText, cellKind and
 * data classify cells from the flag, figure and date column sets that open() fills, so a model not
 * yet opened shows no rows.
 */
#include "framework/listmodel.h"

#include <QRegularExpression>
#include <QSqlField>
#include <algorithm>

#include "data/database.h"
#include "data/rounding.h"

namespace lanyi {

namespace {
// Past this bound the least recently used page is evicted, so at most 64 × 200 = 12 800 rows of
// cells are held.
constexpr int kMaxCachedPages = 64;
// Keys read on opening; later chunks double, so reading all of them costs
// a few statements whatever the list's length.
constexpr int kFirstKeys = 1000;
}  // namespace

// The pattern may match anywhere in the name except ID, which must end it; e.g. 销售单价 fails on 价,
// 折扣金额 passes both tests, and a plain 折扣 fails the second.
bool isTotalledField(const QString& field) {
    // 单价, 采购价, 货币汇率, 库存上限, 抹零限额, 排序, 年度, 期间 and IDs are
    // figures that mean nothing added up; a discount is a rate unless it is an amount.
    static const QRegularExpression never(QStringLiteral("价|率|限|排序|年度|期间|序号|IOFlag|ID$"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (field.contains(never)) return false;
    if (field.contains(QStringLiteral("折扣")) && !field.contains(QStringLiteral("金额"))) return false;
    return true;
}

// The key column is compared without any table prefix, so with key t.单据ID the field 部门ID is hidden
// but 单据ID is not; a bare ID is too short to count.
bool isRecordIdField(const QString& field, const QString& keyColumn) {
    return field.size() > 2 && field.endsWith(QStringLiteral("ID"), Qt::CaseInsensitive) &&
           field.compare(keyColumn.section('.', -1), Qt::CaseInsensitive) != 0;
}

ListModel::ListModel(Database& db, QObject* parent) : QAbstractTableModel(parent), m_db(db) {}

// The condition's binds come first and limit and offset last, matching the placeholder order of
// the WHERE followed by the appended LIMIT ? OFFSET ?.
QVector<qint64> ListModel::readKeys(Database& db, const ListQuery& query, int offset, int limit) {
    QVariantList binds = query.where().binds;
    binds << limit << offset;
    QSqlQuery q = db.exec(query.keySql() + QStringLiteral(" LIMIT ? OFFSET ?"), binds);
    QVector<qint64> keys;
    keys.reserve(limit);
    while (q.next()) keys.push_back(q.value(0).toLongLong());
    return keys;
}

void ListModel::open() {
    // Read everything first, so that an error leaves the old rows in place.
    const QSqlRecord rec = m_db.exec(m_query.emptySql()).record();
    const SqlCondition w = m_query.where();
    QString countSql = QStringLiteral("SELECT COUNT(*) FROM ") + m_query.from;
    if (!w.isEmpty()) countSql += QStringLiteral(" WHERE ") + w.text;
    // The count is a separate statement, so it can disagree with the keys read just after it when
    // rows change in between.
    const int count = m_db.scalar(countSql, w.binds).toInt();
    // Only the first chunk is read now; fewer than kFirstKeys keys means the whole list has been
    // read.
    QVector<qint64> keys = readKeys(m_db, m_query, 0, kFirstKeys);
    QHash<qint64, int> rowOfKey;
    rowOfKey.reserve(keys.size());
    for (int i = 0; i < keys.size(); ++i) rowOfKey.insert(keys[i], i);

    QList<ListColumn> cols;
    for (int i = 0; i < rec.count(); ++i) {
        const QString f = rec.fieldName(i);
        // Each column starts captioned with its own field name and visible unless it is another
        // record's ID.
        ListColumn c{f, f, !isRecordIdField(f, m_query.keyColumn)};
        // The key column shows the row number.
        if (f.compare(m_query.keyColumn.section('.', -1), Qt::CaseInsensitive) == 0)
            c.caption = QStringLiteral("序号");
        // Keep captions and visibility already applied to the same field.
        for (const ListColumn& old : std::as_const(m_columns)) {
            if (old.field.compare(f, Qt::CaseInsensitive) == 0) {
                c.caption = old.caption;
                // A record ID stays hidden even if the previous layout showed it.
                c.visible = old.visible && !isRecordIdField(f, m_query.keyColumn);
            }
        }
        cols << c;
    }

    // The figure columns: typed REAL by the engine, or, where SQLite cannot
    // say (an expression), holding a REAL in the first row.
    QSet<int> doubles;
    QList<int> unknown;
    for (int i = 0; i < rec.count(); ++i) {
        // The driver maps the declared column type; an expression column has none and reports
        // UnknownType.
        const int t = rec.field(i).metaType().id();
        if (t == QMetaType::Double || t == QMetaType::Float) {
            doubles.insert(i);
        } else if (t == QMetaType::UnknownType) {
            unknown << i;
        }
    }
    // One row is fetched by its key through pageSql(1); with an empty list, unknown columns never
    // become figures.
    if (!unknown.isEmpty() && !keys.isEmpty()) {
        QSqlQuery first = m_db.exec(m_query.pageSql(1), {keys.first()});
        if (first.next()) {
            for (int i : unknown) {
                const int t = first.value(i).typeId();
                if (t == QMetaType::Double || t == QMetaType::Float) doubles.insert(i);
            }
        }
    }
    // Only figure columns whose name passes isTotalledField and that were not named in
    // setUntotalled get a sum, while m_figures keeps every REAL column.
    QList<int> figures;
    for (int i = 0; i < rec.count(); ++i) {
        if (doubles.contains(i) && isTotalledField(rec.fieldName(i)) &&
            !m_untotalled.contains(rec.fieldName(i), Qt::CaseInsensitive))
            figures << i;
    }
    QSet<int> flags;
    QSet<int> dates;
    for (int i = 0; i < rec.count(); ++i) {
        // The schema kind is looked up by the query's from clause; a date is also recognised by
        // the driver's type.
        const ColumnKind kind = fieldKindOf(m_query.from, rec.fieldName(i));
        const int t = rec.field(i).metaType().id();
        if (kind == ColumnKind::YesNo) flags.insert(i);
        if (kind == ColumnKind::Date || t == QMetaType::QDate || t == QMetaType::QDateTime) dates.insert(i);
    }
    QHash<int, QVariant> totals;
    if (!figures.isEmpty()) {
        QStringList sums;
        // The sums run over the query's own column list as a subquery, so computed columns are
        // summed by their alias and over every row the condition selects, not only the pages read.
        for (int i : figures) sums << QStringLiteral("SUM(t.%1)").arg(rec.fieldName(i));
        QString sql = QStringLiteral("SELECT %1 FROM (SELECT %2 FROM %3")
                          .arg(sums.join(", "), m_query.columns, m_query.from);
        if (!w.isEmpty()) sql += QStringLiteral(" WHERE ") + w.text;
        sql += QStringLiteral(") t");
        QSqlQuery q = m_db.exec(sql, w.binds);
        // An aggregate without GROUP BY returns exactly one row, even over no rows.
        q.next();
        for (int k = 0; k < figures.size(); ++k) {
            const int i = figures[k];
            // Field precisions are keyed by the lower-cased name, as setFieldDecimals stores them.
            const int d = m_fieldDecimals.value(rec.fieldName(i).toLower(), m_decimals);
            totals.insert(i, roundHalfAway(q.value(k).toDouble(), d));
        }
    }

    // Members change only between begin and endResetModel, so a view never sees columns of the new
    // query with keys of the old one.
    beginResetModel();
    m_columns = cols;
    m_totals = std::move(totals);
    m_flags = std::move(flags);
    m_figures = std::move(doubles);
    m_dates = std::move(dates);
    // A row added between the count and the keys is seen on the next refresh.
    m_allKeys = keys.size() < kFirstKeys;
    // If every key fit in the first chunk their number is the row count; otherwise COUNT(*) is,
    // e.g. 1500 rows with 1000 keys known so far.
    m_count = m_allKeys ? int(keys.size()) : count;
    m_keys = std::move(keys);
    m_rowOfKey = std::move(rowOfKey);
    // Cached pages were read for the old key order.
    m_pages.clear();
    m_lru.clear();
    m_open = true;
    endResetModel();
}

// Each chunk is kFirstKeys or as many keys as already read, whichever is larger, so the known
// prefix grows 1000, 2000, 4000, 8000 and the loop repeats until `row` is covered.
void ListModel::ensureKeys(int row) const {
    while (!m_allKeys && row >= m_keys.size()) {
        const int offset = int(m_keys.size());
        const int limit = std::max(kFirstKeys, offset);
        // One key of overlap: the chunk must start with the last key read. If
        // it does not, rows were added or removed above it since the list
        // opened (another workstation), and the offsets no longer line up: a
        // row would be skipped or shown twice. Every key is read again instead.
        QVector<qint64> more = readKeys(m_db, m_query, offset - 1, limit + 1);
        // An empty chunk also counts as a mismatch, since the last key read should still be there.
        if (more.isEmpty() || more.first() != m_keys.last()) {
            rereadAllKeys();
            return;
        }
        // The overlapping key is already in m_keys.
        more.removeFirst();
        m_rowOfKey.reserve(offset + more.size());
        for (qint64 k : more) {
            m_rowOfKey.insert(k, int(m_keys.size()));
            m_keys.push_back(k);
        }
        // The overlap key has been removed, so fewer than limit keys left means the query had no
        // more rows.
        if (more.size() < limit) m_allKeys = true;
    }
}

void ListModel::readAllKeys() const {
    // Asking for the last counted row pulls in every key up to the count; an empty list reads
    // nothing.
    if (m_count > 0) ensureKeys(m_count - 1);
}

// Reads every key in one statement without LIMIT and marks the list complete.
void ListModel::rereadAllKeys() const {
    const SqlCondition w = m_query.where();
    QSqlQuery q = m_db.exec(m_query.keySql(), w.binds);
    QVector<qint64> keys;
    keys.reserve(m_count);
    while (q.next()) keys.push_back(q.value(0).toLongLong());
    QHash<qint64, int> rowOfKey;
    rowOfKey.reserve(keys.size());
    for (int i = 0; i < keys.size(); ++i) rowOfKey.insert(keys[i], i);
    // The row count stays until the next refresh (a removed row shows empty
    // at the end, an added one comes then); the cached pages held the old places.
    m_keys = std::move(keys);
    m_rowOfKey = std::move(rowOfKey);
    m_allKeys = true;
    m_pages.clear();
    m_lru.clear();
}

qint64 ListModel::keyAt(int row) const {
    // Out-of-range rows and failed reads give 0, as does a row past the keys actually read when a
    // reread found fewer rows than counted.
    if (row < 0 || row >= m_count) return 0;
    try {
        ensureKeys(row);
    } catch (const DbError&) {
        return 0;
    }
    return row < m_keys.size() ? m_keys[row] : 0;
}

int ListModel::rowOfKey(qint64 key) const {
    auto it = m_rowOfKey.constFind(key);
    if (it == m_rowOfKey.constEnd() && !m_allKeys) {
        try {
            // Asking for row m_count reads past the counted rows, so every key the query still
            // returns is loaded.
            ensureKeys(m_count);
        } catch (const DbError&) {
            return -1;
        }
        it = m_rowOfKey.constFind(key);
    }
    // A key placed at or beyond m_count, added after the list was counted, is treated as not in
    // the list.
    return it == m_rowOfKey.constEnd() || *it >= m_count ? -1 : *it;
}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_count;
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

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
        // Record IDs stay hidden whatever the stored layout says.
        m_columns[i].visible = l.visible && !isRecordIdField(l.field, m_query.keyColumn);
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
    // E.g. page 3 covers rows 600 to 799; with m_count 650 keys up to row 649 are ensured and n is
    // 50.
    const int first = page * kPageSize;
    ensureKeys(std::min(first + kPageSize, m_count) - 1);
    const int n = std::min<int>(kPageSize, std::min(m_count, int(m_keys.size())) - first);
    // A page wholly past the known keys caches nothing, and rowData then reports no row.
    if (n <= 0) return;
    QVariantList binds;
    binds.reserve(kPageSize);
    // A short page repeats its last key to fill every placeholder; with n = 50, binds 50 to 199
    // all hold row 649's key and IN returns that row once.
    for (int i = 0; i < kPageSize; ++i)
        binds << m_keys[first + std::min(i, n - 1)];  // one statement text for every page
    QSqlQuery q = m_db.exec(m_query.pageSql(kPageSize), binds);
    // Rows come back in no set order, so each is placed by its key's row; if the key column cannot
    // be found by name, column 0 is used.
    const int keyCol = q.record().indexOf(m_query.keyColumn.section('.', -1));
    QVector<QVector<QVariant>> rows(n);
    const int cols = int(m_columns.size());
    while (q.next()) {
        const int r = m_rowOfKey.value(q.value(keyCol < 0 ? 0 : keyCol).toLongLong(), -1) - first;
        // Keys outside this page or not mapped are skipped; a row deleted since its key was read
        // leaves an empty vector.
        if (r < 0 || r >= n) continue;
        QVector<QVariant> v(cols);
        // Cells are copied by position, which lines up with m_columns because the page query and
        // emptySql both select m_query.columns.
        for (int c = 0; c < cols; ++c) v[c] = q.value(c);
        rows[r] = std::move(v);
    }
    m_pages.insert(page, std::move(rows));
    // The new page goes to the front; beyond kMaxCachedPages the page at the back is dropped.
    m_lru.push_front(page);
    ++m_pagesRead;
    while (int(m_lru.size()) > kMaxCachedPages) {
        m_pages.remove(m_lru.back());
        m_lru.pop_back();
    }
}

// The pointer refers into the cache and stays valid only until a later page load evicts its page.
const QVector<QVariant>* ListModel::rowData(int row) const {
    if (row < 0 || row >= m_count) return nullptr;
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
    // An empty row vector marks a key whose row the page query did not return.
    return v.isEmpty() ? nullptr : &v;
}

QVariant ListModel::value(int row, int column) const {
    const auto* r = rowData(row);
    if (!r || column < 0 || column >= r->size()) return {};
    return r->at(column);
}

QVariant ListModel::value(int row, const QString& field) const {
    return value(row, fieldIndex(field));
}

QString ListModel::displayText(int row, int column) const {
    // When the first column is captioned 序号 it shows the 1-based row number instead of the stored
    // key.
    if (column == 0 && m_columns.value(0).caption == QStringLiteral("序号")) return QString::number(row + 1);
    const QVariant v = value(row, column);
    if (v.isNull()) return {};
    // Flags are checked before figures, so 0/1 columns never appear as numbers.
    if (m_flags.contains(column)) return v.toInt() != 0 ? QStringLiteral("是") : QStringLiteral("否");
    if (cellKind(row, column) == CellKind::Figure) return figureText(v.toDouble(), decimalsOf(column));
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString();
}

CellKind ListModel::cellKind(int row, int column) const {
    if (column == 0 && m_columns.value(0).caption == QStringLiteral("序号")) return CellKind::Integer;
    if (m_flags.contains(column)) return CellKind::Text;
    const QVariant v = value(row, column);
    const int t = v.typeId();
    const bool whole =
        t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt || t == QMetaType::ULongLong;
    // SQLite gives a sum of nothing but zeros as the whole number 0.
    if (t == QMetaType::Double || t == QMetaType::Float || (whole && m_figures.contains(column)))
        return CellKind::Figure;
    if (whole) return CellKind::Integer;
    if (m_dates.contains(column)) return CellKind::Date;
    // A NULL in a figure column is reported as Figure rather than Text.
    if (v.isNull() && m_figures.contains(column)) return CellKind::Figure;
    return CellKind::Text;
}

int ListModel::decimalsOf(int column) const {
    // Falls back to the model's default, 2 unless setDecimals changed it.
    return m_fieldDecimals.value(m_columns.value(column).field.toLower(), m_decimals);
}

QString ListModel::totalText(int column) const {
    const auto it = m_totals.constFind(column);
    if (it == m_totals.constEnd()) return {};
    return figureText(it->toDouble(), decimalsOf(column));
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return displayText(index.row(), index.column());
    if (role == RawRole) return value(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        const QVariant v = value(index.row(), index.column());
        const int t = v.typeId();
        if (m_flags.contains(index.column())) return int(Qt::AlignCenter);
        // Alignment follows the value's own type rather than cellKind: flags centre, Double, Int
        // and LongLong go right, and NULLs, UInt and text dates go left.
        if (t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Rows are numbered from 1.
    if (orientation == Qt::Vertical) return section + 1;
    return m_columns.value(section).caption;
}

}  // namespace lanyi
