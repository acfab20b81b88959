/*
 * Decides a list window's data work: ListController owns the ListModel and the stored column
 * layout and widths of one table, and runs delete, reordering, search and filter through the free
 * helpers here. Table and column names pass requireSqlName before they are spliced into SQL;
 * values go as binds. Writes that belong together run in one Transaction whose commit is the last
 * step, so a path that returns early never commits. After each change refreshKeeping re-reads the
 * model and finds the row again by its key.
 */
#include "framework/listcontroller.h"

#include <QRegularExpression>
#include <QSet>

#include "data/database.h"
#include "data/identifiers.h"
#include "data/messages.h"
#include "data/session.h"

namespace lanyi {

// The first check that finds a row decides; with no checks nothing is referenced.
bool isReferenced(Database& db, const QList<ReferenceCheck>& checks, qint64 id) {
    for (const ReferenceCheck& c : checks) {
        requireSqlName(c.table);
        requireSqlName(c.column);
        QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(c.table, c.column);
        // The condition is appended as text, unbound.
        if (!c.condition.isEmpty()) sql += QStringLiteral(" AND ") + c.condition;
        if (db.exists(sql + QStringLiteral(" LIMIT 1"), {id})) return true;
    }
    return false;
}

QList<qint64> rowIdsWhere(Database& db, const QString& table, const QString& column, const QVariant& value) {
    requireSqlName(table);
    requireSqlName(column);
    QList<qint64> ids;
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("SELECT ID FROM %1 WHERE %2 = ? ORDER BY ID").arg(table, column), {value}))
        ids << r.value(0).toLongLong();
    return ids;
}

std::optional<QSqlRecord> storedRow(Database& db, const QString& table, qint64 id) {
    requireSqlName(table);
    return db.row(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(table), {id});
}

bool deleteUnlessInUse(Database& db, const QString& table, qint64 id,
                       const std::function<bool(qint64)>& inUse, const AuditEntry* log) {
    requireSqlName(table);
    Transaction t(db);
    if (db.isPostgres())
        db.exec(QStringLiteral("SELECT ID FROM %1 WHERE ID = ? FOR UPDATE").arg(table), {id});
    // Returning here skips the commit, so nothing is deleted.
    if (inUse(id)) return false;
    db.exec(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(table), {id});
    writeLogEntry(db, log);
    t.commit();
    return true;
}

void swapSortValues(Database& db, const QString& table, qint64 idA, qint64 idB) {
    requireSqlName(table);
    Transaction t(db);
    auto sortOf = [&](qint64 id) {
        return db.scalar(QStringLiteral("SELECT 排序 FROM %1 WHERE ID = ?").arg(table), {id});
    };
    QVariant a = sortOf(idA), b = sortOf(idB);
    // Rows (排序 3, ID 7) and (排序 3, ID 9) cannot trade their 3s; after numbering, ID 7 gets n and
    // ID 9 gets n+1, and the exchange below swaps those.
    if (a.isNull() || b.isNull() || a.toLongLong() == b.toLongLong()) {
        // Equal (or missing) values cannot be exchanged: number the rows 1..n in
        // the order the list shows them first.
        db.exec(QStringLiteral("UPDATE %1 SET 排序 = r.n FROM (SELECT ID AS rid, ROW_NUMBER() OVER (ORDER BY "
                               "排序, ID) AS n FROM %1) AS r WHERE %1.ID = r.rid")
                    .arg(table));
        a = sortOf(idA);
        b = sortOf(idB);
    }
    // Both values were read before either write, so the second update does not see the first.
    db.exec(QStringLiteral("UPDATE %1 SET 排序 = ? WHERE ID = ?").arg(table), {b, idA});
    db.exec(QStringLiteral("UPDATE %1 SET 排序 = ? WHERE ID = ?").arg(table), {a, idB});
    t.commit();
}

ListController::ListController(Database& db, QString table, const ListQuery& query)
    : m_db(db),
      m_table(std::move(table)),
      m_model(std::make_unique<ListModel>(db)),
      m_columns(db, m_table),
      m_widths(db, m_table) {
    m_model->setQuery(query);
}

void ListController::readRows() {
    // Figures show the set's decimals as they are now (a change in 系统参数 shows at the next refresh).
    if (m_session) m_model->setDecimals(m_session->parameters().decimals);
    m_model->open();
}

void ListController::open() {
    readRows();
    try {
        // Only the layout step is guarded: a failing read in readRows reaches the caller.
        m_model->setColumnLayout(m_columns.layoutFor(m_model->columns()));
    } catch (const DbError&) {
        ShowInfo(QStringLiteral("设置表格出现错误！"));
    }
}

int ListController::refreshKeeping(qint64 keepKey) {
    readRows();
    const int row = m_model->rowOfKey(keepKey);
    // A key no longer in the rows gives -1, shown as row 0.
    return row >= 0 ? row : 0;
}

DeleteOutcome ListController::deleteRow(int row, int* newRow) {
    if (row < 0 || row >= m_model->rowCount()) return DeleteOutcome::Empty;
    const qint64 id = m_model->keyAt(row);
    // The same predicate runs before the question and again inside the deleting transaction.
    const auto inUse = [this](qint64 key) {
        return m_canDelete ? !m_canDelete(key) : isReferenced(m_db, m_checks, key);
    };
    if (inUse(id)) {
        ShowInfo(QStringLiteral("记录已被引用,不能被删除!"));
        return DeleteOutcome::Referenced;
    }
    if (!AskYesNo(QStringLiteral("确定要删除吗"))) return DeleteOutcome::Declined;
    requireSqlName(m_table);
    // The entry goes to the account set's books, in the deleting transaction
    // when the rows live there too.
    std::optional<AuditEntry> entry;
    if (m_session) entry = auditEntry(*m_session, m_title, QStringLiteral("删除记录"));
    // The entry goes into the transaction only when the session and the list share one Database
    // object; otherwise it is logged after the delete, below.
    const bool sameBooks = m_session && &m_session->db() == &m_db;
    const AuditEntry* log = sameBooks && entry ? &*entry : nullptr;
    if (m_deleter) {
        if (const QString refusal = m_deleter(id, log); !refusal.isEmpty()) {
            ShowInfo(refusal);
            return DeleteOutcome::Refused;
        }
    } else if (!deleteUnlessInUse(m_db, m_table, id, inUse, log)) {
        // Named on another workstation while the question was open.
        ShowInfo(QStringLiteral("记录已被引用,不能被删除!"));
        return DeleteOutcome::Referenced;
    }
    // The row after the deleted one takes its place.
    const qint64 next = m_model->keyAt(row + 1 < m_model->rowCount() ? row + 1 : row - 1);
    const int r = refreshKeeping(next);
    if (newRow) *newRow = r;
    if (entry && !log) m_session->log(entry->module, entry->operation);
    return DeleteOutcome::Deleted;
}

std::optional<int> ListController::move(int row, int step) {
    // Row 0 with step -1 gives -1 and is refused, as is the last row with step +1.
    const int other = row + step;
    if (row < 0 || row >= m_model->rowCount() || other < 0 || other >= m_model->rowCount())
        return std::nullopt;
    const qint64 id = m_model->keyAt(row);
    swapSortValues(m_db, m_table, id, m_model->keyAt(other));
    // The moved record's key is kept, so the result is the row where it now sits.
    return refreshKeeping(id);
}

std::optional<int> ListController::searchNext(const QString& field, const QString& text, int fromRow) {
    if (m_model->rowCount() == 0 || m_model->fieldIndex(field) < 0) return std::nullopt;
    requireSqlName(field);
    const ListQuery& q = m_model->query();
    const SqlCondition like{m_db.likeExpr(field), {Database::containsPattern(text)}};
    // The query's own condition is kept, so only rows the list could show are found.
    const SqlCondition where = andConditions({q.where(), like});
    QSet<qint64> hits;
    try {
        QSqlQuery s = m_db.exec(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(q.keyColumn, q.from, where.text), where.binds);
        while (s.next()) hits.insert(s.value(0).toLongLong());
    } catch (const DbError&) {
        return std::nullopt;  // a failing search counts as not found
    }
    // Hits at rows 2, 5 and 8 with fromRow 5 give 8; a key the model does not hold gives -1, which
    // is never above fromRow when fromRow is -1 or more.
    int best = -1;
    for (qint64 k : std::as_const(hits)) {
        const int r = m_model->rowOfKey(k);
        if (r > fromRow && (best < 0 || r < best)) best = r;
    }
    if (best < 0) return std::nullopt;
    return best;
}

QStringList ListController::searchFields() const {
    QStringList out;
    for (const ListColumn& c : m_model->columns()) {
        if (c.visible && c.field.compare(QStringLiteral("ID"), Qt::CaseInsensitive) != 0) out << c.field;
    }
    return out;
}

int ListController::applyFilter(const SqlCondition& filter, qint64 keepKey) {
    const SqlCondition old = m_model->query().filter;
    m_model->query().filter = filter;
    try {
        return refreshKeeping(keepKey);
    } catch (...) {
        // A re-read that throws would leave the model with a filter it could not read, so the old
        // one is put back before the error goes on.
        m_model->query().filter = old;
        throw;
    }
}

}  // namespace lanyi
