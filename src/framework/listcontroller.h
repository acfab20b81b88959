#pragma once
// Everything a list window decides, without the window: opening and
// re-reading with the current row kept, the guarded delete, moving rows,
// the search and the filter. The window only shows what it says.

#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "data/auditlog.h"
#include "framework/gridlayout.h"
#include "framework/listmodel.h"

namespace lanyi {

class Database;
class Session;

// "Refused if any row of <table> has <column> = the ID" (and, when given, the
// condition holds: a code constant such as "(应收款 <> 0 OR 应付款 <> 0)").
struct ReferenceCheck {
    QString table;
    QString column;
    QString condition = {};
};

bool isReferenced(Database& db, const QList<ReferenceCheck>& checks, qint64 id);
// Deletes the row unless inUse(id) says the books name it, asked again in the
// deleting transaction: another workstation may have named it meanwhile. On
// PostgreSQL the row is locked first, so a document being saved with it
// (which holds the rows it names shared) is waited for and then seen; SQLite
// writers take turns. False, nothing deleted, when it is in use.
// The log entry, when given, is written in the deleting transaction.
bool deleteUnlessInUse(Database& db, const QString& table, qint64 id,
                       const std::function<bool(qint64)>& inUse, const AuditEntry* log = nullptr);

// The IDs of the rows whose column holds the value exactly, in ID order (a
// record named by its code or name).
QList<qint64> rowIdsWhere(Database& db, const QString& table, const QString& column, const QVariant& value);
// The whole stored row, as an edit dialog opens it; nothing when it is gone.
std::optional<QSqlRecord> storedRow(Database& db, const QString& table, qint64 id);

// Exchanges the 排序 values of two rows of a table in one transaction.
void swapSortValues(Database& db, const QString& table, qint64 idA, qint64 idB);

enum class DeleteOutcome { Empty, Referenced, Declined, Deleted, Refused };

class ListController {
public:
    // table: the table rows are deleted from and reordered in, also the grid
    // name of the stored layout; the query may read a view of it.
    ListController(Database& db, QString table, const ListQuery& query);

    ListModel& model() { return *m_model; }
    const QString& tableName() const { return m_table; }
    GridColumnStore& columnStore() { return m_columns; }
    GridWidthStore& widthStore() { return m_widths; }
    void setTitle(const QString& t) { m_title = t; }
    // Where the delete is logged (none: not logged).
    void setSession(Session* s) { m_session = s; }
    const QString& title() const { return m_title; }
    void setReferenceChecks(QList<ReferenceCheck> c) { m_checks = std::move(c); }
    // A guard of a list's own (replaces the reference checks).
    void setCanDelete(std::function<bool(qint64 id)> f) { m_canDelete = std::move(f); }
    // A delete of a list's own, run after the question instead of the plain
    // DELETE (its logic checks again in its transaction, and writes the log
    // entry, when given, in it). It returns the refusal, empty when the row went.
    using Deleter = std::function<QString(qint64 id, const AuditEntry* log)>;
    void setDeleter(Deleter f) { m_deleter = std::move(f); }

    // Reads the rows and applies the stored captions and visibility.
    void open();
    // Re-reads and returns the row of `keepKey` (0 when it is gone).
    int refreshKeeping(qint64 keepKey);
    int rowCount() const { return m_model->rowCount(); }

    // The delete of the current row: an empty list does nothing, a
    // referenced row is refused with "记录已被引用,不能被删除!", otherwise
    // "确定要删除吗" decides. Logs "删除记录" under the title, in the
    // deleting transaction.
    DeleteOutcome deleteRow(int row, int* newRow = nullptr);

    // Exchanges 排序 with the row above (or below); the new row of the moved
    // record, or nothing when there is no neighbour (first/last/empty).
    std::optional<int> moveUp(int row) { return move(row, -1); }
    std::optional<int> moveDown(int row) { return move(row, +1); }

    // The next row after `fromRow` whose field contains the text (list order,
    // no wrap-around, only rows the list shows); nothing when none.
    std::optional<int> searchNext(const QString& field, const QString& text, int fromRow);
    // The fields offered to the search bar and the filter: visible, not ID.
    QStringList searchFields() const;

    // Replaces the filter and re-reads; the row of `keepKey` or 0.
    int applyFilter(const SqlCondition& filter, qint64 keepKey = 0);

private:
    std::optional<int> move(int row, int step);
    void readRows();

    Database& m_db;
    Session* m_session = nullptr;
    QString m_table;
    QString m_title;
    std::unique_ptr<ListModel> m_model;
    GridColumnStore m_columns;
    GridWidthStore m_widths;
    QList<ReferenceCheck> m_checks;
    std::function<bool(qint64)> m_canDelete;
    Deleter m_deleter;
};

}  // namespace lanyi
