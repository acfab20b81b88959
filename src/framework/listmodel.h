#pragma once
// The rows of a list window. Opening reads only the keys of every row in
// list order; the other columns are read a page at a time when a view asks
// for them, so a list of 100 000 rows opens at once, scrolls smoothly, and
// still knows every row's number and where any key sits.

#include <QAbstractTableModel>
#include <QHash>
#include <QSqlRecord>
#include <QStringList>
#include <QVector>
#include <list>

#include "framework/listquery.h"

namespace lanyi {

class Database;

struct ListColumn {
    QString field;
    QString caption;
    bool visible = true;
};

class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageSize = 200;
    // The value of a cell as read (display shows the row number in the key column).
    static constexpr int RawRole = Qt::UserRole + 1;

    explicit ListModel(Database& db, QObject* parent = nullptr);

    void setQuery(const ListQuery& q) { m_query = q; }
    const ListQuery& query() const { return m_query; }
    ListQuery& query() { return m_query; }
    void setDecimals(int d) { m_decimals = d; }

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
    int fieldIndex(const QString& field) const;  // case-insensitive; -1 when unknown
    // Captions and visibility from the stored layout (unknown fields are ignored).
    void setColumnLayout(const QList<ListColumn>& layout);
    QList<int> visibleColumns() const;

    qint64 keyAt(int row) const { return row >= 0 && row < m_keys.size() ? m_keys[row] : 0; }
    int rowOfKey(qint64 key) const { return m_rowOfKey.value(key, -1); }
    const QVector<qint64>& keys() const { return m_keys; }
    QVariant value(int row, const QString& field) const;
    QVariant value(int row, int column) const;
    // The cell as the grid shows it (and as export writes it).
    QString displayText(int row, int column) const;
    int pagesRead() const { return m_pagesRead; }

private:
    const QVector<QVariant>* rowData(int row) const;
    void loadPage(int page) const;

    Database& m_db;
    ListQuery m_query;
    bool m_open = false;
    int m_decimals = 2;
    QList<ListColumn> m_columns;
    QVector<qint64> m_keys;
    QHash<qint64, int> m_rowOfKey;
    // A bounded cache of pages, most recently used at the front.
    mutable QHash<int, QVector<QVector<QVariant>>> m_pages;
    mutable std::list<int> m_lru;
    mutable int m_pagesRead = 0;
};

}  // namespace lanyi
