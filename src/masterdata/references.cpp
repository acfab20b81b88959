#include "masterdata/references.h"

#include "data/billtables.h"

namespace lanyi {

namespace {

// Parked point-of-sale tickets (POS单) are no registered document type; the
// documents' columns come from their registrations. Every document counts,
// approved or waiting: an approved one is still shown and printed with the
// names it refers to.
QList<ReferenceCheck> documentsNaming(const QString& records) {
    QList<ReferenceCheck> r;
    for (const NamedRecord& n : columnsNaming(records)) r << ReferenceCheck{n.table, n.column};
    return r;
}

QList<ReferenceCheck> products() {
    return QList<ReferenceCheck>{{"期初库存表", "货品ID"},
                                 {"当前库存表", "货品ID"},
                                 {"库存汇总表", "货品ID"},
                                 {"库存明细表", "货品ID"},
                                 {"POS单子表", "货品ID"}} +
           documentsNaming(QStringLiteral("货品表"));
}

QList<ReferenceCheck> partners() {
    // A balance row that holds money keeps its partner: deleting the partner
    // would drop that money from every report.
    return QList<ReferenceCheck>{{"库存明细表", "往来单位ID"},
                                 {"帐户收支明细表", "往来单位ID"},
                                 {"当前应收应付表", "单位ID", "(应收款 <> 0 OR 应付款 <> 0)"},
                                 {"POS单", "往来单位ID"}} +
           documentsNaming(QStringLiteral("往来单位表"));
}

QList<ReferenceCheck> accounts() {
    return QList<ReferenceCheck>{{"帐户收支明细表", "帐户ID"}, {"当前帐户表", "帐户ID", "金额 <> 0"},
                                 {"日记帐", "帐户ID"},         {"对帐单", "帐户ID"},
                                 {"POS单", "帐户ID"},          {"参数表", "零售帐户ID"}} +
           documentsNaming(QStringLiteral("帐户表"));
}

QList<ReferenceCheck> warehouses() {
    return QList<ReferenceCheck>{{"期初库存表", "仓库ID"}, {"当前库存表", "仓库ID"}, {"库存汇总表", "仓库ID"},
                                 {"库存明细表", "仓库ID"}, {"参数表", "零售仓库ID"}, {"POS单", "仓库ID"}} +
           documentsNaming(QStringLiteral("仓库表"));
}

// The ledger keeps who and which department a move was made for; a document
// waiting for approval names them too, and would lose the name to a delete.
QList<ReferenceCheck> departments() {
    return QList<ReferenceCheck>{{"员工表", "部门ID"}, {"库存明细表", "部门ID"}, {"帐户收支明细表", "部门ID"}} +
           documentsNaming(QStringLiteral("部门表"));
}

QList<ReferenceCheck> employees() {
    return QList<ReferenceCheck>{{"库存明细表", "业务员ID"}} + documentsNaming(QStringLiteral("员工表"));
}

}  // namespace

QList<ReferenceCheck> referencesTo(MasterKind kind) {
    switch (kind) {
        case MasterKind::Product:
            return products();
        case MasterKind::Partner:
            return partners();
        case MasterKind::Account:
            return accounts();
        case MasterKind::Department:
            return departments();
        case MasterKind::Employee:
            return employees();
        case MasterKind::Warehouse:
            break;
    }
    return warehouses();
}

bool isInUse(Database& db, MasterKind kind, qint64 id) {
    return isReferenced(db, referencesTo(kind), id);
}

}  // namespace lanyi
