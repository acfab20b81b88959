#pragma once
// Products, trading partners and cash and bank accounts as declarations: the
// columns a dialog or an import writes, how each is written, and the checks
// a record must pass. The dialogs, the import and the tests share them.

#include <QString>
#include <QVariantMap>
#include <optional>

#include "framework/listquery.h"
#include "masterdata/references.h"

namespace lanyi {

class Database;
struct Parameters;

enum class MasterColumnKind {
    Text,
    Number,       // an amount or quantity: empty is 0, stored rounded to the decimals
    Flag,         // 0 or 1
    ProductType,  // 类别ID, named by the type's name
    Currency,     // 币种ID, named by the currency's name, code or symbol
    AccountType,  // "现金" or "银行"
};

struct MasterColumn {
    QString column;
    MasterColumnKind kind = MasterColumnKind::Text;
    QString header = {};  // the import's header when it is not the column name ("类别")
    QString headerOf() const { return header.isEmpty() ? column : header; }
};

struct MasterTableDecl {
    QString key;         // "products", "partners", "accounts" (the import's argument)
    QString table;       // 货品表
    QString source;      // what the list reads: view货品表
    QString title;       // 货品资料: the list's title and the right asked for
    QString editTitle;   // 货品: the edit dialog's title, which its saves are logged under
    QString codeColumn;  // 货品编号: an imported row with a known code updates that record
    QString nameColumn;
    MasterKind kind;
    QList<MasterColumn> columns;  // in the order a record is written
    bool codeRequired = false;

    const MasterColumn* column(const QString& name) const;
};

const MasterTableDecl& productTable();
const MasterTableDecl& partnerTable();
const MasterTableDecl& accountTable();
// By key; nullptr when unknown.
const MasterTableDecl* masterTable(const QString& key);

// What the table's list shows (the browse list: every record, in 排序 order).
ListQuery masterTableQuery(const MasterTableDecl& decl, const SqlCondition& base = {});

// The partner every account set has for retail sales: never changed or deleted.
constexpr qint64 kRetailPartnerID = 0;

// A record as a dialog or an import row holds it: column -> value. Numbers
// may be text as typed; references hold the ID; flags are booleans;
// the account type is "现金" or "银行".
using MasterValues = QVariantMap;

struct RecordProblem {
    QString column;   // the column at fault
    QString message;  // the system's message ("请输入货品名称")
};

// The first reason the record must not be saved, in the dialog's order,
// then a figure the books cannot hold at these decimals or a text longer
// than its column.
std::optional<RecordProblem> checkMasterRecord(const MasterTableDecl& decl, const MasterValues& values,
                                               int decimals);

// A product's bar code is its own: the refusal naming the product that
// already has this one (case ignored, as the scan finds it), other than the
// record `id` itself. An empty bar code is no one's; nothing for other tables
// or when the values leave the bar code out.
std::optional<RecordProblem> barcodeProblem(Database& db, const MasterTableDecl& decl, qint64 id,
                                            const MasterValues& values);
QString barcodeTakenMessage(const QString& productNumber, const QString& productName);

// Bar codes that several products hold (case and blanks ignored): a set from
// before they were kept unique. Each code with the products' numbers.
struct SharedBarcode {
    QString code;
    QStringList products;
};
QList<SharedBarcode> sharedBarcodes(Database& db);

// Add: an insert with the given 排序; Change: an update of the columns
// present in `values` by ID. Every value bound, numbers rounded.
SqlStatement masterRecordStatement(const MasterTableDecl& decl, EditMode mode, qint64 id,
                                   const MasterValues& values, const Parameters& parameters, int sort = 0);

// A number box's text: empty is 0; nothing when it is not a number. "nan"
// and "inf" read as figures, for the range check to refuse by name.
std::optional<double> numberOf(const QVariant& v);

}  // namespace lanyi
