#pragma once
// The tables of the registered document types as the code below the
// documents sees them: the delete guards of master data and users ask here
// which columns name a record, so a type registered later is guarded too.

#include <QList>
#include <QString>

namespace lanyi {

// A column of a document's tables that names a record of another table.
struct NamedRecord {
    QString table;   // "入库单", "入库单子表"
    QString column;  // "往来单位ID"
    QString records;  // the table of the record named: "往来单位表", "仓库表", "货品表", "帐户表", "用户表"
};

// What year-end does with a type's documents.
enum class YearEndRule {
    LeftBehind,  // the closed year keeps them; the new set starts with the tables empty
    Carried      // copied into the new set as they are
};

struct BillTables {
    QString header;
    QString lines;  // empty: header only
    QList<NamedRecord> names;
    YearEndRule yearEnd = YearEndRule::LeftBehind;
    // Creation script of the tables where the account-set script lacks them.
    QString schema;
};

// Registers (again: replaces) the tables of a type, by its header table.
void registerBillTables(const BillTables& tables);
void unregisterBillTables(const QString& header);
// In registration order.
QList<BillTables> registeredBillTables();
// Every registered column that names a record of `records`.
QList<NamedRecord> columnsNaming(const QString& records);

}  // namespace lanyi
