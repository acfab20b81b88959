/*
 * ReportModel turns a ReportDef and its ReportParams into a Qt table model used for display,
 * export, charts and drill-downs. open builds the SQL condition, refreshes running balances when
 * the report keeps them, reads the rows, applies the stored grid layout and keeps the params.
 * openEmpty reads with a false condition, so the grid shows its columns and no rows. Paged Rows
 * reports pass every cell, type and total to a ListModel held in m_paged. The other shapes go
 * through readEager, which holds all rows in m_rows with the row number in column 0 and takes
 * totals from a second SUM query over the same statement.
 */
#include "reports/reportmodel.h"

#include <QSqlField>
#include <QSqlRecord>

#include "data/database.h"
#include "data/parameters.h"
#include "data/rounding.h"
#include "data/session.h"
#include "framework/gridlayout.h"
#include "ledger/postingplan.h"

namespace lanyi {

namespace {

// A condition no row meets; openEmpty uses it so the query still yields the column names.
const SqlCondition kNothing{QStringLiteral("1=0"), {}};

// Record IDs are for drill-downs and the running balance, not for reading.
bool hiddenField(const QString& field, const QString& key) {
    // The key column stays visible, and so does a bare ID (two characters). Any other field ending
    // in ID, in any case, is hidden, e.g. 货品ID or 仓库ID.
    return field.compare(key, Qt::CaseInsensitive) != 0 && field.size() > 2 &&
           field.endsWith(QStringLiteral("ID"), Qt::CaseInsensitive);
}

// PostgreSQL folds the ASCII of a name to lower case: captions keep the declared spelling.
QString declaredCaption(const QString& field, const QString& declared) {
    for (const QString& c : declared.split(',')) {
        // An entry matches only when its whole trimmed text equals the field, case ignored;
        // otherwise the field name comes back unchanged as the caption.
        if (c.trimmed().compare(field, Qt::CaseInsensitive) == 0) return c.trimmed();
    }
    return field;
}

bool isNumber(const QVariant& v) {
    // Decides right alignment in data(). Only Int, LongLong, Double and Float values count as
    // numbers here.
    const int t = v.typeId();
    return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double || t == QMetaType::Float;
}

}  // namespace

namespace {

// What a summary groups by: the ledger's column, the table naming it, the
// caption of the name, and the box subject a drill-down fills with it.
struct GroupParts {
    // key is the journal column grouped by. table and name are empty for the business type, which
    // the journal stores as text, so no name table is joined for it.
    QString key, table, name, caption;
    BoxSubject subject = BoxSubject::BusinessType;
};

std::optional<GroupParts> groupParts(ReportGroup g) {
    // None gives nothing. groupedSummarySql then adds no group column, and drillDown fills only
    // product boxes.
    switch (g) {
        case ReportGroup::Department:
            return GroupParts{"部门ID", "部门表", "部门名称", "部门", BoxSubject::Department};
        case ReportGroup::Partner:
            return GroupParts{"往来单位ID", "往来单位表", "单位名称", "对方单位", BoxSubject::Partner};
        case ReportGroup::Salesman:
            return GroupParts{"业务员ID", "员工表", "员工姓名", "业务员", BoxSubject::Salesman};
        case ReportGroup::Account:
            return GroupParts{"帐户ID", "帐户表", "帐户名称", "帐户", BoxSubject::Account};
        case ReportGroup::Operator:
            return GroupParts{"操作员ID", "用户表", "用户名", "操作员", BoxSubject::Operator};
        case ReportGroup::BusinessType:
            return GroupParts{"业务类型", QString(), QString(), "业务类型", BoxSubject::BusinessType};
        case ReportGroup::None:
            break;
    }
    return std::nullopt;
}

QString groupCaption(const ReportDef& def, const GroupParts& g) {
    // The report's own caption wins over the default, e.g. 供应商 instead of 对方单位. This caption is
    // both the SQL alias and the field drillDown reads the group's name from.
    return def.groupCaption.isEmpty() ? g.caption : def.groupCaption;
}

}  // namespace

// Builds a two-level query. The inner SELECT groups the source rows by the keys and computes each
// figure, and the outer one joins names and products onto the grouped rows, aliased a. Example
// with group Department and byProduct: the inner part is SELECT 部门ID, 货品ID, SUM(入库数量) AS 入库数量, …
// GROUP BY 部门ID, 货品ID. The outer part is a.货品ID, g.部门名称 AS 部门, a.部门ID, p.货品编号, p.货品名称, p.单位,
// a.入库数量, …
QString groupedSummarySql(const ReportDef& def, const QString& where) {
    // The stored amounts are summed: they are what the ledger holds (a cost
    // adjustment has a value and no quantity).
    QList<ReportFigure> figures = def.figures;
    if (figures.isEmpty()) {
        for (const char* f : {"入库数量", "入库金额", "出库数量", "出库金额"}) {
            const QString n = QString::fromUtf8(f);
            figures << ReportFigure{n, QStringLiteral("SUM(%1)").arg(n)};
        }
    }
    QStringList keys, inner, outer, order;
    QString joins;
    const auto g = groupParts(def.group);
    if (g) {
        keys << g->key;
        // A group with no name table shows its stored text under the caption. Otherwise the joined
        // name is shown and the ID kept for drill-downs, ordered by name and then ID so that equal
        // names stay apart.
        if (g->table.isEmpty()) {
            outer << QStringLiteral("a.%1 AS %2").arg(g->key, groupCaption(def, *g));
            order << QStringLiteral("a.") + g->key;
        } else {
            outer << QStringLiteral("g.%1 AS %2").arg(g->name, groupCaption(def, *g))
                  << QStringLiteral("a.") + g->key;
            joins += QStringLiteral(" JOIN %1 g ON g.ID = a.%2").arg(g->table, g->key);
            order << QStringLiteral("g.") + g->name << QStringLiteral("a.") + g->key;
        }
    }
    if (def.byDate) {
        keys << QStringLiteral("日期");
        outer << QStringLiteral("a.日期");
        order << QStringLiteral("a.日期");
    }
    if (def.byProduct) {
        keys << QStringLiteral("货品ID");
        // The product ID goes to the front of the outer list, ahead of the group name. That ID is
        // hidden by its suffix, and the product's code, name and unit follow the group columns.
        outer.prepend(QStringLiteral("a.货品ID"));
        outer << QStringLiteral("p.货品编号") << QStringLiteral("p.货品名称") << QStringLiteral("p.单位");
        joins += QStringLiteral(" JOIN 货品表 p ON p.ID = a.货品ID");
        order << QStringLiteral("a.货品ID");
    }
    // The inner select lists exactly the grouping keys plus the figures, so every non-aggregate
    // column is in GROUP BY. The outer select then reads each figure back as a.alias.
    inner = keys;
    for (const ReportFigure& f : figures) {
        inner << QStringLiteral("%1 AS %2").arg(f.expr, f.alias);
        outer << QStringLiteral("a.") + f.alias;
    }
    const QString source = def.source.isEmpty() ? QStringLiteral("库存明细表") : def.source;
    // An empty where becomes 1=1. With no keys, GROUP BY is dropped and the whole source sums to
    // one row; with no order, ORDER BY 1 is used. Only the condition's text is pasted in, and its
    // values travel separately as binds.
    return QStringLiteral("SELECT %1 FROM (SELECT %2 FROM %3 WHERE %4%5) a%6 ORDER BY %7")
        .arg(outer.join(QStringLiteral(", ")), inner.join(QStringLiteral(", ")), source,
             where.isEmpty() ? QStringLiteral("1=1") : where,
             keys.isEmpty() ? QString() : QStringLiteral(" GROUP BY ") + keys.join(QStringLiteral(", ")),
             joins, order.isEmpty() ? QStringLiteral("1") : order.join(QStringLiteral(", ")));
}

ReportModel::ReportModel(Session& session, const ReportDef& def, QObject* parent)
    : QAbstractTableModel(parent), m_session(session), m_def(def) {}

ReportModel::~ReportModel() = default;

void ReportModel::openEmpty() {
    // Shows the columns with no rows before any query. m_queried false keeps the export from
    // printing a range.
    m_queried = false;
    read(kNothing);
    applyStoredLayout();
}

void ReportModel::open(const ReportParams& params) {
    // Order matters here. m_decimals is set before read because readEager rounds totals with it.
    // The condition is built once, so the running balances are refreshed for exactly the rows
    // about to be read. Should read throw, the lines after it do not run, so m_params and
    // m_queried keep the last successful query's values for drill-downs and export.
    Database& db = m_session.db();
    const Parameters prm = m_session.parameters();
    m_decimals = prm.decimals;
    const SqlCondition cond = reportCondition(db, m_def, params);
    if (m_def.runningBalance) updateRunningBalances(db, prm, cond);
    read(cond);
    applyStoredLayout();
    m_params = params;
    m_queried = true;
}

void ReportModel::applyStoredLayout() {
    // Merges the saved layout for layoutKey into the columns just read. Captions come from the
    // store, and so does visibility, except where hiddenField forces a column hidden.
    Database& db = m_session.db();
    GridColumnStore store(db, m_def.layoutKey());
    QList<ListColumn> fields;
    for (const ReportColumn& c : std::as_const(m_columns))
        fields << ListColumn{c.field, c.caption, c.visible};
    // Cross-tab columns follow the warehouse table. A stored layout is deleted when its column
    // count differs, a stored field no longer exists, or a warehouse column's caption differs from
    // the current warehouse name. Adding or renaming a warehouse therefore clears the saved layout
    // instead of applying it to shifted columns.
    if (m_def.shape == ReportShape::CrossTab) {
        const QList<StoredColumn> stored = store.load();
        bool same = stored.size() == fields.size();
        for (const StoredColumn& s : stored) {
            const int i = fieldIndex(s.field);
            same = same && i >= 0 &&
                   (!s.field.startsWith('w', Qt::CaseInsensitive) || s.caption == m_columns[i].caption);
        }
        if (!same && !stored.isEmpty())
            db.exec(QStringLiteral("DELETE FROM 表格显示 WHERE 表名 = ?"), {m_def.layoutKey()});
    }
    for (const ListColumn& l : store.layoutFor(fields)) {
        const int i = fieldIndex(l.field);
        if (i < 0) continue;
        m_columns[i].caption = l.caption;
        // Record IDs stay hidden whatever an older layout says.
        m_columns[i].visible =
            l.visible && !hiddenField(l.field, m_paged ? m_def.keyColumn : QStringLiteral("序号"));
    }
    // Tells views to refresh every caption; an empty column list emits nothing.
    if (!m_columns.isEmpty()) emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

void ReportModel::read(const SqlCondition& cond) {
    Database& db = m_session.db();
    // Rows reports with a key column are read a page at a time through ListModel. Every other
    // shape, and a Rows report with an empty key, is read whole by readEager.
    if (m_def.shape == ReportShape::Rows && !m_def.keyColumn.isEmpty()) {
        auto paged = std::make_unique<ListModel>(db);
        ListQuery q;
        q.columns = m_def.columns;
        q.from = m_def.source;
        q.keyColumn = m_def.keyColumn;
        q.base = cond;
        q.orderBy =
            m_def.orderBy.compare(m_def.keyColumn, Qt::CaseInsensitive) == 0 ? QString() : m_def.orderBy;
        paged->setDecimals(m_decimals);
        // A running balance added up over its own rows means nothing.
        if (m_def.runningBalance)
            paged->setUntotalled({QStringLiteral("结存数量"), QStringLiteral("结存金额")});
        paged->setQuery(q);
        paged->open();  // throws before anything shown changes
        QList<ListColumn> layout = paged->columns();
        QList<ReportColumn> cols;
        for (ListColumn& c : layout) {
            c.visible = !hiddenField(c.field, m_def.keyColumn);
            // The row-number column keeps its caption; every other caption takes its spelling from
            // the declared column list.
            if (c.caption != QStringLiteral("序号")) c.caption = declaredCaption(c.field, m_def.columns);
            cols << ReportColumn{c.field, c.caption, c.visible};
        }
        paged->setColumnLayout(layout);
        // The new ListModel is fully opened before the reset, so views keep the old rows until the
        // swap. m_rows is cleared because rowCount and value consult m_paged first.
        beginResetModel();
        m_paged = std::move(paged);
        m_rows.clear();
        m_columns = cols;
        endResetModel();
        return;
    }
    if (m_def.shape == ReportShape::Grouped) {
        // The condition's binds pass through unchanged, since groupedSummarySql only pastes
        // cond.text into its WHERE.
        readEager(groupedSummarySql(m_def, cond.text), cond.binds, {});
        return;
    }
    if (m_def.shape == ReportShape::CrossTab) {
        // One column per warehouse, read again at every query; the names are
        // captions only, never SQL.
        QString sums;
        // Each warehouse adds one SUM(CASE…) column aliased w followed by its ID, plus a bind for
        // that ID. The condition's binds come after them, matching the placeholder order, because
        // the SUM columns precede the WHERE in the statement.
        QVariantList binds;
        QList<ReportColumn> captions;
        for (const QSqlRecord& w :
             db.rows(QStringLiteral("SELECT ID, 仓库名称 FROM 仓库表 ORDER BY 排序, ID"))) {
            const QString alias = QStringLiteral("w%1").arg(w.value(0).toLongLong());
            sums += QStringLiteral(", SUM(CASE WHEN s.仓库ID = ? THEN s.数量 ELSE 0 END) AS ") + alias;
            binds << w.value(0);
            captions << ReportColumn{alias, w.value(1).toString(), true};
        }
        binds += cond.binds;
        // There is one row per product that has rows in 当前库存表. The category is a LEFT JOIN, so a
        // product without one still appears, with an empty 类别.
        const QString sql =
            QStringLiteral(
                "SELECT p.货品编号, p.货品名称, p.单位, c.类别名称 AS 类别%1 FROM 当前库存表 s "
                "JOIN 货品表 p ON p.ID = s.货品ID LEFT JOIN 货品类别表 c ON c.ID = p.类别ID%2 "
                "GROUP BY p.ID, p.货品编号, p.货品名称, p.单位, c.类别名称 ORDER BY p.货品编号, p.ID")
                .arg(sums, cond.isEmpty() ? QString() : QStringLiteral(" WHERE ") + cond.text);
        readEager(sql, binds, captions);
        return;
    }
    // A Rows report with no key column reads everything in one statement, ordered by the declared
    // orderBy.
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
            .arg(m_def.columns, m_def.source,
                 cond.isEmpty() ? QString() : QStringLiteral(" WHERE ") + cond.text, m_def.orderBy);
    readEager(sql, cond.binds, {});
}

// Reads every row of sql into m_rows, shifted one place right so that column 0 can hold the row
// number, and builds the columns from the result's record. extra overrides captions by field name;
// the cross-tab uses it to show warehouse names for its w aliases.
void ReportModel::readEager(const QString& sql, const QVariantList& binds, const QList<ReportColumn>& extra) {
    QSqlQuery q = m_session.db().exec(sql, binds);
    const QSqlRecord rec = q.record();
    QList<ReportColumn> cols{ReportColumn{QStringLiteral("序号"), QStringLiteral("序号"), true}};
    for (int i = 0; i < rec.count(); ++i) {
        ReportColumn c{rec.fieldName(i), declaredCaption(rec.fieldName(i), m_def.columns),
                       !hiddenField(rec.fieldName(i), QString())};
        for (const ReportColumn& e : extra) {
            if (e.field.compare(c.field, Qt::CaseInsensitive) == 0) c.caption = e.caption;
        }
        cols << c;
    }
    QVector<QVector<QVariant>> rows;
    const int n = rec.count();
    while (q.next()) {
        QVector<QVariant> v(n + 1);
        for (int i = 0; i < n; ++i) v[i + 1] = q.value(i);
        rows.push_back(std::move(v));
    }
    // The figure columns (typed REAL, or holding a REAL where SQLite cannot
    // type an aggregate), added up by the engine over the same statement.
    QSet<int> doubles, dates;
    QList<int> figures;
    const QString source = m_def.source.isEmpty() ? QStringLiteral("库存明细表") : m_def.source;
    for (int i = 0; i < n; ++i) {
        // The declared column type is tried first; where the driver reports none, the first
        // non-null value decides. Any Double further down then makes the column a figure: a SUM
        // whose first row is 0 reads as whole, but a later 12.5 makes the whole column Double.
        int t = rec.field(i).metaType().id();
        for (int r = 0; r < rows.size() && t == QMetaType::UnknownType; ++r) {
            if (!rows[r][i + 1].isNull()) t = rows[r][i + 1].typeId();
        }
        // SQLite types a column by its first value: a sum of zeros is a whole number.
        for (int r = 0; r < rows.size() && t != QMetaType::Double; ++r) {
            if (rows[r][i + 1].typeId() == QMetaType::Double) t = QMetaType::Double;
        }
        if (t == QMetaType::Double || t == QMetaType::Float) {
            doubles.insert(i + 1);
            // Only figure columns that isTotalledField accepts get a total; other Double columns
            // still format as figures.
            if (isTotalledField(rec.fieldName(i))) figures << i;
        }
        // A column counts as a date by its value type or by the kind declared for that field of
        // the source, which also covers dates read back as text.
        if (t == QMetaType::QDate || t == QMetaType::QDateTime ||
            fieldKindOf(source, rec.fieldName(i)) == ColumnKind::Date)
            dates.insert(i + 1);
    }
    QHash<int, QVariant> totals;
    // Totals are computed by the database over the same statement and binds, wrapped as a
    // subquery, and rounded with roundHalfAway to m_decimals. With no rows, each figure's total is
    // 0.0, so the totals row still appears.
    if (!figures.isEmpty() && !rows.isEmpty()) {
        QStringList sums;
        for (int i : figures) sums << QStringLiteral("SUM(t.%1)").arg(rec.fieldName(i));
        QSqlQuery s =
            m_session.db().exec(QStringLiteral("SELECT %1 FROM (%2) t").arg(sums.join(", "), sql), binds);
        s.next();
        for (int k = 0; k < figures.size(); ++k)
            totals.insert(figures[k] + 1, roundHalfAway(s.value(k).toDouble(), m_decimals));
    } else {
        for (int i : figures) totals.insert(i + 1, 0.0);
    }
    // Every member a cell reads is replaced between the reset calls. Releasing m_paged makes value
    // and the totals fall through to the eager rows.
    beginResetModel();
    m_paged.reset();
    m_columns = cols;
    m_rows = std::move(rows);
    m_totals = std::move(totals);
    m_figures = std::move(doubles);
    m_dates = std::move(dates);
    endResetModel();
}

int ReportModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return m_paged ? m_paged->rowCount() : int(m_rows.size());
}

int ReportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QStringList ReportModel::fieldNames() const {
    QStringList out;
    for (const ReportColumn& c : m_columns) out << c.field;
    return out;
}

int ReportModel::fieldIndex(const QString& field) const {
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QVariant ReportModel::value(int row, int column) const {
    // On eager rows, column 0 is the 1-based row number. Out-of-range indices, including the -1
    // fieldIndex gives for an unknown field, return an invalid QVariant.
    if (m_paged) return m_paged->value(row, column);
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size()) return {};
    if (column == 0) return row + 1;
    return m_rows[row].value(column);
}

QVariant ReportModel::value(int row, const QString& field) const {
    return value(row, fieldIndex(field));
}

QString ReportModel::displayText(int row, int column) const {
    if (m_paged) return m_paged->displayText(row, column);
    const QVariant v = value(row, column);
    if (v.isNull()) return {};
    // Figures use the report's decimals, dates are shown in ISO form and date-times to the second.
    if (cellKind(row, column) == CellKind::Figure) return figureText(v.toDouble(), m_decimals);
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString();
}

CellKind ReportModel::cellKind(int row, int column) const {
    if (m_paged) return m_paged->cellKind(row, column);
    // Column 0 is always Integer. A column found Double in readEager stays Figure on rows where
    // the value is whole or null, so one column never mixes figure and integer formatting. Other
    // whole numbers are Integer, detected date columns are Date and the rest are Text.
    if (column == 0) return CellKind::Integer;  // the row number
    const QVariant v = value(row, column);
    const int t = v.typeId();
    const bool whole =
        t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt || t == QMetaType::ULongLong;
    // A figure column keeps its kind where SQLite gave a whole number or nothing.
    if (t == QMetaType::Double || t == QMetaType::Float ||
        (m_figures.contains(column) && (whole || v.isNull())))
        return CellKind::Figure;
    if (whole) return CellKind::Integer;
    if (m_dates.contains(column)) return CellKind::Date;
    return CellKind::Text;
}

QVariant ReportModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return displayText(index.row(), index.column());
    if (role == RawRole) return value(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        // Alignment follows the raw value's type: numbers align right, text and dates align left.
        return int((isNumber(value(index.row(), index.column())) ? Qt::AlignRight : Qt::AlignLeft) |
                   Qt::AlignVCenter);
    }
    return {};
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Rows are numbered from 1 in the vertical header. Past the last column, the caption is empty.
    if (orientation == Qt::Vertical) return section + 1;
    return m_columns.value(section).caption;
}

bool ReportModel::isOutRow(int row) const {
    // A tinted report marks a row whose tintColumn value (出库数量 unless declared otherwise) is above
    // zero.
    return m_def.tinted && value(row, m_def.tintColumn).toDouble() > 0;
}

std::optional<ReportDrill> ReportModel::drillDown(int row) const {
    // Builds the params for the detail report a row opens. The time is copied from this report's
    // params, and the boxes are cleared and refilled from the row. An unknown drillTo title or a
    // row out of range gives nothing.
    if (m_def.drillTo.isEmpty() || row < 0 || row >= rowCount()) return std::nullopt;
    const ReportDef* target = findReport(m_def.drillTo);
    if (!target) return std::nullopt;
    ReportDrill d{target, m_params};
    d.params.boxes.clear();
    auto byId = [&](const QString& nameField, const QString& idField) {
        // A box filled by ID: the row's name is shown and its ID matched, with byId set.
        return BoxValue{value(row, nameField).toString(), value(row, idField).toLongLong(), true, {}};
    };
    // The warehouse box goes along as typed, matched as in the summary.
    BoxValue warehouse = m_params.boxes.value(QStringLiteral("warehouse"));
    // The warehouse keeps the summary's typed text but is forced to Contains. A detail whose own
    // box matches exactly still finds the same warehouses as the summary did.
    warehouse.match = BoxMatch::Contains;
    if (m_def.shape == ReportShape::Rows) {  // the period summary: one product in one warehouse
        // Both boxes come from the row by ID, and the typed warehouse text is not carried along.
        d.params.boxes.insert(QStringLiteral("product"),
                              byId(QStringLiteral("货品名称"), QStringLiteral("货品ID")));
        d.params.boxes.insert(QStringLiteral("warehouse"),
                              byId(QStringLiteral("仓库名称"), QStringLiteral("仓库ID")));
        return d;
    }
    // Each box of the detail takes the row's own record: its group, its product.
    const auto g = groupParts(m_def.group);
    for (const ReportBox& box : target->boxes) {
        // A box of the group's subject takes the row's group: a business type by its exact text
        // with no ID, any other group by the ID held in g->key. Product boxes are filled only when
        // the summary has a row per product. Target boxes of any other subject stay empty.
        if (g && box.subject == g->subject) {
            if (g->table.isEmpty()) {
                d.params.boxes.insert(box.key,
                                      BoxValue(value(row, groupCaption(m_def, *g)).toString(), 0, true));
            } else {
                d.params.boxes.insert(box.key, byId(groupCaption(m_def, *g), g->key));
            }
        } else if (m_def.byProduct && box.subject == BoxSubject::Product) {
            d.params.boxes.insert(box.key, byId(QStringLiteral("货品名称"), QStringLiteral("货品ID")));
        }
    }
    // The warehouse box is set only when the detail declares one.
    if (target->box(QStringLiteral("warehouse")))
        d.params.boxes.insert(QStringLiteral("warehouse"), warehouse);
    // A row per day opens that day only.
    if (m_def.byDate) d.params.from = d.params.to = toDate(value(row, QStringLiteral("日期")));
    return d;
}

std::optional<QString> ReportModel::documentAt(int row) const {
    // Money-ledger reports pass the row's 收支类型 with its 单号, and stock reports pass the IOFlag
    // journal code. Reports not declaring documents, and rows out of range, give nothing.
    if (!m_def.documents || row < 0 || row >= rowCount()) return std::nullopt;
    if (m_def.moneyRows)
        return documentOfMoneyRow(value(row, QStringLiteral("收支类型")).toString(),
                                  value(row, QStringLiteral("单号")).toString());
    return documentOfJournalRow(value(row, QStringLiteral("IOFlag")).toInt(),
                                value(row, QStringLiteral("单号")).toString());
}

bool ReportModel::hasTotals() const {
    // Eager reports have totals whenever at least one figure column passes isTotalledField, even
    // with no rows, since readEager then stores 0.0 for each.
    return m_paged ? m_paged->hasTotals() : !m_totals.isEmpty();
}

bool ReportModel::isTotalled(int column) const {
    return m_paged ? m_paged->isTotalled(column) : m_totals.contains(column);
}

QVariant ReportModel::total(int column) const {
    return m_paged ? m_paged->total(column) : m_totals.value(column);
}

QString ReportModel::totalText(int column) const {
    if (m_paged) return m_paged->totalText(column);
    if (!m_totals.contains(column)) return {};
    return figureText(m_totals.value(column).toDouble(), m_decimals);
}

void ReportModel::readAllKeys() const {
    if (m_paged) m_paged->readAllKeys();
}

ExportTable ReportModel::exportTable() const {
    readAllKeys();
    ExportTable t;
    t.title = m_def.title;
    if (m_queried) t.range = reportRangeText(m_def, m_params);
    QList<int> cols;
    // Only visible columns are exported, in model order. The cell function maps an export column
    // back to its model column through cols.
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].visible) cols << i;
    }
    for (int c : cols) t.headers << m_columns[c].caption;
    t.rowCount = rowCount();
    const int decimals = m_decimals;
    // The lambda captures this, so the ExportTable must not outlive the model. Figure cells use
    // the column's own decimals on paged reports and the report's decimals otherwise.
    t.cell = [this, cols, decimals](int row, int col) -> ExportCell {
        const int c = cols[col];
        const CellKind kind = cellKind(row, c);
        return {displayText(row, c), kind,
                kind == CellKind::Figure ? (m_paged ? m_paged->decimalsOf(c) : decimals) : 0};
    };
    if (hasTotals()) {
        for (int c : cols) {
            if (isTotalled(c)) {
                t.totals << ExportCell{totalText(c), CellKind::Figure,
                                       m_paged ? m_paged->decimalsOf(c) : decimals};
            } else {
                t.totals << ExportCell{};
            }
        }
        // The totals row is labelled 合计 in its first exported cell; columns without a total stay
        // as empty cells.
        if (!t.totals.isEmpty()) t.totals[0] = ExportCell{QStringLiteral("合计")};
    }
    return t;
}

}  // namespace lanyi
