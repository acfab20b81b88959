#pragma once
// The rows of a list window. Opening counts the rows and reads the keys of
// the first rows in list order; further keys are read in growing chunks as
// rows further down are asked for, and the other columns a page at a time,
// so a list of 100 000 rows opens at once, scrolls smoothly, and still knows
// every row's number and where any key sits.

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QSqlRecord>
#include <QStringList>
#include <QVector>
#include <list>

#include "framework/cellkind.h"
#include "framework/listquery.h"

namespace lanyi {

class Database;

// Whether a column of figures is added up in a 合计 row: amounts and
// quantities are, prices, rates, limits and record IDs are not.
bool isTotalledField(const QString& field);
// A record's ID other than the list's key (角色ID, 部门ID): the list hides it.
bool isRecordIdField(const QString& field, const QString& keyColumn);

struct ListColumn {
    QString field;
    QString caption;
    bool visible = true;
};

class ListModel : public QAbstractTableModel {
    Q_OBJECT
    // What the printing layer reads a cell by (the captions may be renamed).
    Q_PROPERTY(QStringList fieldNames READ fieldNames)
public:
    static constexpr int kPageSize = 200;
    // The value of a cell as read (display shows the row number in the key column).
    static constexpr int RawRole = Qt::UserRole + 1;

    explicit ListModel(Database& db, QObject* parent = nullptr);

    void setQuery(const ListQuery& q) { m_query = q; }
    const ListQuery& query() const { return m_query; }
    ListQuery& query() { return m_query; }
    void setDecimals(int d) { m_decimals = d; }
    // A column kept with a precision of its own (a currency rate keeps four
    // decimals whatever the amounts keep).
    void setFieldDecimals(const QString& field, int d) { m_fieldDecimals.insert(field.toLower(), d); }

    // Reads the keys and the columns; throws DbError (the rows shown stay as
    // they were).
    void open();
    bool isOpen() const { return m_open; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    Database& database() const { return m_db; }
    const QList<ListColumn>& columns() const { return m_columns; }
    QStringList fieldNames() const;
    // Reads the keys of every row now, so that going through all rows (export,
    // print) sees one state of the data even if it changes meanwhile.
    Q_INVOKABLE void readAllKeys() const;
    int fieldIndex(const QString& field) const;  // case-insensitive; -1 when unknown
    bool isFlag(int column) const { return m_flags.contains(column); }
    // Captions and visibility from the stored layout (unknown fields are
    // ignored; record IDs stay hidden).
    void setColumnLayout(const QList<ListColumn>& layout);
    QList<int> visibleColumns() const;

    // 0 for a row out of range (or one deleted since the list was counted).
    qint64 keyAt(int row) const;
    // -1 when the key is not in the list.
    int rowOfKey(qint64 key) const;
    QVariant value(int row, const QString& field) const;
    QVariant value(int row, int column) const;
    // The cell as the grid shows it (and as export writes it): flags as 是/否,
    // figures rounded to their decimals.
    QString displayText(int row, int column) const;
    // What the cell is, for an export to write it as the grid shows it.
    CellKind cellKind(int row, int column) const;
    // The decimals a figure column is shown with.
    int decimalsOf(int column) const;
    int pagesRead() const { return m_pagesRead; }

    // The 合计 row: the sum of each figure column over every row the list's
    // condition selects (read by one aggregate when the list opens, so rows
    // not yet scrolled to count as well). Figures are the columns holding
    // amounts and quantities; prices, rates, limits, flags and IDs are not
    // added up. Empty when the list shows no figure.
    bool hasTotals() const { return !m_totals.isEmpty(); }
    bool isTotalled(int column) const { return m_totals.contains(column); }
    QVariant total(int column) const { return m_totals.value(column); }
    // The sum as the grid shows it; empty for a column that is not added up.
    QString totalText(int column) const;
    // Columns of the list that are never added up although they hold figures
    // (a running balance).
    void setUntotalled(const QStringList& fields) { m_untotalled = fields; }

private:
    const QVector<QVariant>* rowData(int row) const;
    void loadPage(int page) const;
    // Reads keys until row `row` is known (or the query has no more rows).
    void ensureKeys(int row) const;
    static QVector<qint64> readKeys(Database& db, const ListQuery& q, int offset, int limit);

    Database& m_db;
    ListQuery m_query;
    bool m_open = false;
    int m_decimals = 2;
    QHash<QString, int> m_fieldDecimals;
    QList<ListColumn> m_columns;
    int m_count = 0;
    QHash<int, QVariant> m_totals;
    QSet<int> m_flags;    // 0/1 columns, shown as 是/否
    QSet<int> m_figures;  // columns of REAL figures (a whole number there is a figure too)
    QSet<int> m_dates;    // date and timestamp columns (text on SQLite)
    QStringList m_untotalled;
    void readTotals(const QSqlRecord& rec);
    // The keys read so far: a prefix of the list's rows.
    mutable QVector<qint64> m_keys;
    mutable QHash<qint64, int> m_rowOfKey;
    mutable bool m_allKeys = false;
    void rereadAllKeys() const;
    // A bounded cache of pages, most recently used at the front.
    mutable QHash<int, QVector<QVector<QVariant>>> m_pages;
    mutable std::list<int> m_lru;
    mutable int m_pagesRead = 0;
};

}  // namespace lanyi
