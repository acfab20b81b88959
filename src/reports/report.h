#pragma once
// A report is a declaration: its title, the action that opens it, how time is
// chosen, where its rows come from and how they are grouped, the boxes the
// user fills (each adding one condition with a bound value), the order, and
// where a row leads (the detail report, or the row's document). The windows
// and lanyi-cli read the same declarations and the same models, so a report
// shows the same figures wherever it is run.

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "framework/listquery.h"

namespace lanyi {

class Database;
class Session;

enum class ReportTime { None, Period, DateRange };

// How rows are read: Rows a page at a time by the row ID (journal, stock and
// summary rows), Grouped all at once from one aggregate over the journal, the
// CrossTab one column per warehouse.
enum class ReportShape { Rows, Grouped, CrossTab };

// What a box names. Each is matched through the record's ID, so a condition
// on a name never compares with text pasted into SQL.
enum class BoxSubject {
    ProductType,
    Warehouse,
    Department,
    Partner,
    Product,
    BusinessType,
    Salesman,
    Account,
    Operator
};
enum class BoxMatch { Contains, Equals };

// The journal column a grouped summary groups by (besides the product).
enum class ReportGroup { None, Department, Partner, BusinessType, Salesman, Account, Operator };

// One summed column of a grouped summary: "SUM(入库数量)" as "入库数量".
struct ReportFigure {
    QString alias;
    QString expr;
};

struct ReportBox {
    QString key;    // its lanyi-cli option: "type", "warehouse", "department", …
    QString label;  // "货品类别："
    BoxSubject subject = BoxSubject::Warehouse;
    BoxMatch match = BoxMatch::Contains;
    QString requiredMessage;  // non-empty: "查询" refuses an empty box with it
    QString idColumn;         // the source's ID column when it is not the usual one ("单位ID")
};

// What a box holds: the typed text, or, after a drill-down, the very record
// of the row (its ID; the text is shown).
struct BoxValue {
    BoxValue() = default;
    explicit BoxValue(QString t, qint64 recordId = 0, bool matchById = false, std::optional<BoxMatch> m = {})
        : text(std::move(t)), id(recordId), byId(matchById), match(m) {}
    QString text;
    qint64 id = 0;                  // set: matched by ID, the text only shown
    bool byId = false;              // business types have no ID: the text matched exactly
    std::optional<BoxMatch> match;  // overrides the box's own match (a summary's box carried into its detail)
};

struct ReportParams {
    QMap<QString, BoxValue> boxes;  // by box key
    QDate from, to;                 // date-range reports
    int year = 0, period = 0;       // period reports
    QString text(const QString& key) const { return boxes.value(key).text; }
    void set(const QString& key, const QString& text) { boxes[key] = BoxValue{text}; }
};

struct ReportDef {
    QString title;   // window title, grid layout and print category: "库存汇总表"
    QString action;  // the main window's action: "actKCHZ"
    QString module;  // the right the gate asks for: "仓库汇总表"
    QString formName;
    ReportTime time = ReportTime::None;
    ReportShape shape = ReportShape::Rows;
    QString source;                            // Rows: the view read
    QString columns;                           // Rows: its columns
    QString keyColumn = QStringLiteral("ID");  // Rows: empty reads every row at once
    SqlCondition base;                         // the report's own condition
    ReportGroup group = ReportGroup::None;     // Grouped
    QString groupCaption;                      // the group's column: "部门" (default), "供应商"
    bool byProduct = true;                     // Grouped: a row per group and product
    bool byDate = false;                       // Grouped: a row per group and day
    QList<ReportFigure> figures;               // Grouped: empty sums the stock figures
    QList<ReportBox> boxes;
    QString orderBy;
    QString drillTo;         // the report a row opens ("明细&M")
    bool documents = false;  // a row opens its document ("单据&B")
    bool moneyRows = false;  // documents: the rows are the money ledger's (vouchers), not the stock journal's
    bool runningBalance = false;
    bool tinted = false;  // rows with tintColumn > 0 painted apart
    QString tintColumn = QStringLiteral("出库数量");
    QString tableName;      // grid layout and print category when not the title ("当前帐户表")
    QStringList printVars;  // var1 … var4: "from", "to", a box key or "" (empty: the time's own)

    QString layoutKey() const { return tableName.isEmpty() ? title : tableName; }

    const ReportBox* box(const QString& key) const;
};

// Journal rows that name a trading partner. Partner 0 is the retail customer
// only on counter rows (journal codes 9 and 10) and their cost adjustments;
// on opening stock, slips, transfers, assembly and stocktaking it means none.
inline constexpr const char* kRowsWithPartner =
    "(往来单位ID <> 0 OR IOFlag IN (9, 10) OR (IOFlag = 11 AND 单号 LIKE 'POS%')) AND 往来单位ID IN (SELECT "
    "ID "
    "FROM 往来单位表)";

// The purchase, sales and money reports and the balance lists.
QList<ReportDef> tradeAndFinanceReports();

// Every report of the program, in menu order.
const QList<ReportDef>& reportDefs();
const ReportDef* findReport(const QString& title);
const ReportDef* findReportByAction(const QString& action);

// The condition of the boxes, the time and the report's own condition.
SqlCondition reportCondition(const Database& db, const ReportDef& def, const ReportParams& p);
// The condition one box adds (empty for an empty box). A typed text means
// the record whose code it is (case ignored); else, with BoxMatch::Equals,
// the record of that very name; else the records whose names contain it.
SqlCondition boxCondition(const Database& db, BoxSubject subject, BoxMatch match, const BoxValue& v,
                          const QString& idColumn = {});

// The message that stops "查询" (a required box left empty), or nothing.
std::optional<QString> checkParams(const ReportDef& def, const ReportParams& p);
// What a box names in messages: "货品", "往来单位", "业务类型", …
QString boxSubjectName(BoxSubject subject);
// The message that stops "查询" when a box's text matches nothing
// ("没有找到货品“螺钉”"), or nothing. A text longer than what it is matched
// against holds is refused (Refusal), as by boxCondition.
std::optional<QString> unmatchedBox(Database& db, const ReportDef& def, const ReportParams& p);

// The presets of a new window: the open period, its start date and today.
ReportParams defaultParams(Database& db, const ReportDef& def);

// The texts offered in a box.
QStringList boxChoices(Database& db, BoxSubject subject);
// The products whose type name contains the text (every product for an empty text).
QStringList productChoicesOfType(Database& db, const QString& typeText);
// What the journal stores in 业务类型: the purchase and sales types, the
// in/out types of 出入库类型表, then the transfer, assembly, stocktaking,
// retail and cost-adjustment texts.
QStringList businessTypeChoices(Database& db);

// The time the rows are of, as an export shows it above its header:
// "查询日期：2026-06-01 至 2026-06-30", "年度：2026 期间：6"; empty for a
// report of no time.
QString reportRangeText(const ReportDef& def, const ReportParams& p);

// var1 … var4 of the report's print templates.
QStringList printVariables(Database& db, const ReportDef& def, const ReportParams& p);

// A journal row's document: its number when the row belongs to a document
// (a journal code of a registered type whose rows open it, and a 成本调整
// row carrying a number); nothing for opening
// rows, point-of-sale tickets and adjustments without a number.
std::optional<QString> documentOfJournalRow(int ioFlag, const QString& billNo);
// A money ledger row's voucher: its number, except point-of-sale rows
// ("前台售货", "前台退货"), which have no voucher.
std::optional<QString> documentOfMoneyRow(const QString& kind, const QString& billNo);

// Whether the user may open that document (the document type's own right):
// the refusal, or nothing.
std::optional<QString> documentOpenRefusal(const Session& session, const QString& billNo);

}  // namespace lanyi
