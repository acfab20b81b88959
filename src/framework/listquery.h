#pragma once
// What a list shows, as data: the source, its own condition, the filter the
// user composed and the order. Every value travels as a bound parameter; the
// names of tables and columns come from code constants or from the schema.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace lanyi {

class Database;

// A piece of WHERE text with its bound values, in order of the "?" in it.
struct SqlCondition {
    QString text;  // empty: no condition
    QVariantList binds;
    bool isEmpty() const { return text.trimmed().isEmpty(); }
};

// "a AND b" without dangling connectors for empty pieces.
SqlCondition andConditions(const QList<SqlCondition>& parts);

// One statement of a unit of work, with its values.
struct SqlStatement {
    QString sql;
    QVariantList binds;
};

// What a record's dialog, or the statement that saves it, does: add a record
// or change one. A dialog that has saved (or was left alone) is Done.
enum class EditMode { Add = 1, Change = 2, Done = 3 };

struct ListQuery {
    QString columns = QStringLiteral("*");
    QString from;                              // table or view, e.g. "部门表" or "view员工表"
    QString keyColumn = QStringLiteral("ID");  // identifies a row; the first column shown
    SqlCondition base;                         // the list's own condition
    SqlCondition filter;                       // replaced by the filter dialog and query dialogs
    QString orderBy = QStringLiteral("排序");  // empty: by key

    SqlCondition where() const { return andConditions({base, filter}); }
    // "SELECT <key> FROM … WHERE … ORDER BY …": the row order of the whole list.
    QString keySql() const;
    // "SELECT <columns> FROM … WHERE <key> IN (?, … n times)": one page of rows.
    QString pageSql(int n) const;
    // The columns of the result without fetching rows.
    QString emptySql() const;
};

// Column kinds of the filter dialog (named apart from the header-field kinds of documents,
// which share the namespace and meet this header in the document windows).
enum class ColumnKind { Text = 0, Date = 1, YesNo = 2, Number = 3 };

// The kind of a column of a table or view, from the account-set schema (the
// SQLite driver reports no usable types, so the schema is the only source).
// A view "viewX" falls back to table X, then to any table with the column;
// a column the schema does not know is text.
ColumnKind fieldKindOf(const QString& source, const QString& column);

// The comparisons offered for a kind, in the order the dialog lists them.
QStringList comparisonsFor(ColumnKind kind);

// One row of the filter dialog.
struct FilterRow {
    bool orWithPrevious = false;  // "或者"; ignored on the first row
    QString field;
    ColumnKind kind = ColumnKind::Text;
    QString comparison;  // "等于", "包含", …
    QString value;       // text, "YYYY-MM-DD", "是"/"否", or the number's text
};

// The composed filter, or the message that stops it.
struct FilterResult {
    std::optional<SqlCondition> condition;
    QString error;      // "筛选项目不能为空！" or "比较符不能为空!"
    int errorRow = -1;  // the row to put the focus on
    bool errorOnField = false;
};

// Rows joined by "并且" stay together; "或者" starts a new group. The whole
// filter is one parenthesised condition, so it can never reach rows outside
// the list's own condition: ((a AND b) OR (c)).
FilterResult composeFilter(const Database& db, const QList<FilterRow>& rows);

}  // namespace lanyi
