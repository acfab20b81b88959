#pragma once
// A document type is a declaration: its tables, number prefix, right, caption,
// header fields, line columns, price mode and the journal codes it writes,
// plus a small posting rule that turns a loaded document into a plan of
// stock, partner and account moves. Saving, loading, deleting, approving and
// un-approving are the same code for every type (DocumentService); a new type
// is a declaration and its rule, registered once at start.
//
// The registration is the one place that knows a type: the book state's
// waiting documents, the delete guards of the records it names, the reports'
// journal rows that open it, its list, its right in the rights tree, its
// print styles, its window and what year-end does with it all read it.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "data/billtables.h"
#include "data/lookups.h"
#include "data/parameters.h"
#include "ledger/postingplan.h"

namespace lanyi {

class Database;
class Document;

struct HeaderField {
    QString column;  // stored column: "仓库ID", "业务类型"
    FieldKind kind = FieldKind::Text;
    QString label;             // caption in the window: "仓库："
    QString control;           // the window's box for it ("edtCK"); empty: named after the kind
    QString nameColumn;        // the view's name for an ID: "仓库"
    QString jsonKey;           // key in the import format: "warehouse"
    QString requiredMessage;   // empty: optional
    QVariant emptyValue = -1;  // stored when an optional ID is left empty
    QStringList choices;       // fixed list of texts ("组装", "拆卸"); empty: free
    // The list of texts offered, read from a code table (出入库类型表 …).
    std::function<QStringList(Database&)> offered;

    // A reference to master data, optional unless a message is given.
    static HeaderField reference(const QString& column, FieldKind kind, const QString& label,
                                 const QString& nameColumn, const QString& jsonKey,
                                 const QString& requiredMessage = QString());
    static HeaderField text(const QString& column, const QString& label, const QString& jsonKey,
                            const QString& requiredMessage = QString());
};

// Extra columns a type's lines carry beyond 货品ID, 数量, 单价, 金额, 备注, 排序.
struct LineColumn {
    QString column;  // "帐面数量", "成本价"
    bool writtenOnSave = true;
    QString jsonKey;  // its key where documents are shown as JSON: "cost"
};

// What a posting rule sees besides the document. The rule reads nothing
// else and writes nothing: all it does is in the plan it returns.
struct PostingContext {
    const Parameters& params;
    int year = 0;
    int period = 0;
    // The closing figures of products in warehouses as this posting sees
    // them, their summary rows locked (a count compares with these, not with
    // a sheet's old copy).
    ClosingFigures closing;
    // False while un-approving: the rule gives the balances to take back and
    // must leave the document's stored figures as approval wrote them.
    bool approving = true;
};

using PostingRule = std::function<PostingPlan(const Document& doc, const PostingContext& ctx)>;

// A box of a document list, by which the list is filtered.
struct DocListBox {
    QString key;         // lanyi-cli option: "department", "warehouse", …
    QString label;       // "部门："
    QString column;      // the header view's column: "部门"
    QString choicesSql;  // the texts offered (a code constant)
    // Where the box's records have a code: the record table, its code column
    // and the view's ID column. A text that is a code exactly means that
    // record; otherwise the name contains the text.
    QString table = {};
    QString codeColumn = {};
    QString idColumn = {};
};

// The boxes most lists share.
namespace listbox {
DocListBox department();
DocListBox warehouse();
DocListBox operatorName();
DocListBox partner();
DocListBox salesman();
DocListBox account();
// 业务类型 among the 出入库类型 of one direction ("入库", "出库").
DocListBox ioType(const QString& direction);
// Another warehouse column of the view ("调出仓库"), under its own key.
DocListBox warehouseColumn(const QString& key, const QString& column);
}  // namespace listbox

// The type's document list ("入库单查询"); no title: the type has none.
struct DocumentListDecl {
    QString title;            // window title, grid layout, print category
    QString action;           // "actInvokeList"
    QString columns;          // what the list shows, in order, from view<header table>
    QList<DocListBox> boxes;  // in the order their conditions are added
};

struct DocumentType {
    QString name;         // the document's name and its header table: "入库单"
    QString headerTable;  // "入库单"
    QString detailTable;  // "入库单子表"; empty: header only (vouchers)
    QString prefix;       // number prefix: "YK"
    QString module;       // the right that guards it: "入库单"
    QString caption;      // window caption and log module: "入库单"
    QString helpTopic;
    int priceMode = 1;  // the line dialog's price proposal, 0–3
    // When the proposal depends on the header (components leave on assembly,
    // enter on disassembly): the mode for this document.
    std::function<int(const Document&)> priceModeFor;
    bool hasTotal = true;       // the header keeps 总金额
    bool stocktaking = false;   // approvable only while stocktaking runs
    QList<HeaderField> fields;  // in the order they are checked
    QList<LineColumn> lineColumns;
    // Header columns every save writes with the same value (业务类型 "采购收货", "仓库调拨").
    QVariantMap fixedColumns;
    QString lineWarehouseField;  // the field whose warehouse prices the lines: "仓库ID"
    QString addLineWarning;      // shown when a line is added before it: "请输入收货仓库！"
    QString noLinesMessage = QStringLiteral("请输入货品");
    // Journal codes the approval writes, and rows per line (for the ledger check).
    QList<int> ioFlags;
    int journalRowsPerLine = 1;
    PostingRule rule;
    // Checks of its own before the fields (the transfer's two warehouses, the
    // assembly's amounts at the account set's decimals…): a message or nothing.
    std::function<std::optional<QString>(const Document&, const Parameters&)> extraCheck;

    // A journal row of its codes opens the document (reports' drill-down).
    bool journalOpens = true;
    // Records its tables name beyond the reference fields (which name theirs),
    // the lines' 货品ID and the header's 操作员ID, which every type names.
    QList<NamedRecord> otherReferences;
    QString action;                                      // opens a new document: "actInvoke"
    QString menu = QStringLiteral("库房管理");           // the main menu it sits in, with its list
    QString windowName;                                  // the window's objectName: "frmBillinvoke"
    QString rightCategory = QStringLiteral("库房管理");  // the right's group in the rights tree
    DocumentListDecl list;
    YearEndRule yearEnd = YearEndRule::LeftBehind;
    // Creation script of its tables (batches split at GO, with the engine
    // words {ID}, {MONEY}, {DATE}) for a type the account-set script does not
    // create; a new year's set is built with it.
    QString schema;

    int linePriceMode(const Document& doc) const { return priceModeFor ? priceModeFor(doc) : priceMode; }
    const HeaderField* field(const QString& column) const;
    const HeaderField* fieldByKey(const QString& jsonKey) const;
    // Every column of its tables that names a record, and the record's table.
    QList<NamedRecord> references() const;
    // The print styles' category: its header table.
    const QString& printCategory() const { return headerTable; }
};

// The registered types.
class DocumentTypes {
public:
    // Registers a type (again: replaces it) and its header table with the book state.
    static void add(const DocumentType& type);
    // Takes a type out again (a test's own type); pointers to it stay valid.
    static void remove(const QString& name);
    static const DocumentType* find(const QString& name);
    // The type whose numbers carry this prefix ("YK20260601…" → 入库单).
    static const DocumentType* forNumber(const QString& billNo);
    // In registration order.
    static QList<const DocumentType*> all();
    // Changes with every registration, so lists built from the types know to
    // build themselves again.
    static int generation();
    // The type whose journal code this is.
    static const DocumentType* forJournalCode(int ioFlag);
};

// The master table a reference field names ("仓库表"), or empty.
QString recordTable(FieldKind kind);

}  // namespace lanyi
