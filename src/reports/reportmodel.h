#pragma once
// The rows of a report. Journal, stock and summary rows are read like the
// lists: the keys of every row in order, the columns a page at a time, so a
// detail over a million journal rows shows its first page at once. Grouped
// summaries, the stock distribution and the small limit views are read in
// one statement. The window, lanyi-cli and the tests all read this model.

#include <QAbstractTableModel>
#include <QVector>
#include <memory>
#include <optional>

#include "framework/exportwriters.h"
#include "framework/listmodel.h"
#include "ledger/runningbalances.h"
#include "reports/report.h"

namespace lanyi {

struct Parameters;

struct ReportColumn {
    QString field;
    QString caption;
    bool visible = true;
};

// Where a summary row leads: the detail report with its conditions.
struct ReportDrill {
    const ReportDef* report = nullptr;
    ReportParams params;
};

class ReportModel : public QAbstractTableModel {
    Q_OBJECT
    // What the printing layer reads a cell by (the captions may be renamed).
    Q_PROPERTY(QStringList fieldNames READ fieldNames)
public:
    static constexpr int RawRole = ListModel::RawRole;

    ReportModel(Session& session, const ReportDef& def, QObject* parent = nullptr);
    ~ReportModel() override;

    const ReportDef& def() const { return m_def; }
    const ReportParams& params() const { return m_params; }

    // The columns without rows, as a report opens.
    void openEmpty();
    // Reads the report for these conditions (the period detail first brings
    // its running balances up to date). Throws DbError.
    void open(const ReportParams& params);
    bool isQueried() const { return m_queried; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QList<ReportColumn>& columns() const { return m_columns; }
    QStringList fieldNames() const;
    // Reads the keys of every row now, so that going through all rows (export,
    // print) sees one state of the data even if it changes meanwhile.
    Q_INVOKABLE void readAllKeys() const;
    int fieldIndex(const QString& field) const;
    QVariant value(int row, const QString& field) const;
    QVariant value(int row, int column) const;
    QString displayText(int row, int column) const;
    // What the cell is, for an export to write it as the grid shows it.
    CellKind cellKind(int row, int column) const;

    // The grid's stored captions and visibility (表格显示 under the report's
    // title), made from the columns the first time. The distribution's are
    // made again whenever its warehouses changed (added, removed, renamed).
    void applyStoredLayout();

    // Rows that take stock out are painted apart.
    bool isOutRow(int row) const;
    // The detail a summary row opens, with the row's own records (IDs).
    std::optional<ReportDrill> drillDown(int row) const;
    // The number of the document behind a detail row.
    std::optional<QString> documentAt(int row) const;

    // The 合计 row: the sums of the figure columns over every row of the
    // report, read by SQL with the rows (amounts and quantities; prices and
    // a detail's running balance are not added up).
    bool hasTotals() const;
    bool isTotalled(int column) const;
    QVariant total(int column) const;
    QString totalText(int column) const;

    // The visible columns, every row, as shown (export, lanyi-cli), with the 合计 row.
    ExportTable exportTable() const;
    int pagesRead() const { return m_paged ? m_paged->pagesRead() : 0; }

private:
    void read(const SqlCondition& cond);
    void readEager(const QString& sql, const QVariantList& binds, const QList<ReportColumn>& extra);

    Session& m_session;
    const ReportDef& m_def;
    ReportParams m_params;
    bool m_queried = false;
    int m_decimals = 2;
    std::unique_ptr<ListModel> m_paged;
    QList<ReportColumn> m_columns;
    QVector<QVector<QVariant>> m_rows;  // eager shapes: column 0 is the row number
    QHash<int, QVariant> m_totals;      // eager shapes, by column
    QSet<int> m_figures;                // eager shapes: columns of REAL figures
    QSet<int> m_dates;                  // eager shapes: date columns
};

// The SQL of a grouped summary over the journal.
QString groupedSummarySql(const ReportDef& def, const QString& where);

}  // namespace lanyi
