#include "masterdata/references.h"

#include <QStringList>

namespace lanyi {

namespace {

// The document types: header tables, each with its lines in <header>子表.
// Every document counts, approved or waiting: an approved one is still shown
// and printed with the names it refers to. Parked point-of-sale tickets
// (POS单) count as well.
const QStringList& documentHeaders() {
    static const QStringList t = {"入库单",     "出库单",     "调拨单",     "组装拆卸单",
                                  "盘点单",     "采购收货单", "采购退货单", "销售出货单",
                                  "销售退货单", "付款单",     "收款单",     "POS单"};
    return t;
}

QList<ReferenceCheck> products() {
    QList<ReferenceCheck> r = {{"期初库存表", "货品ID"},
                               {"当前库存表", "货品ID"},
                               {"库存汇总表", "货品ID"},
                               {"库存明细表", "货品ID"},
                               {"组装拆卸单", "货品ID"}};
    for (const QString& h : documentHeaders()) {
        if (h != "付款单" && h != "收款单") r << ReferenceCheck{h + "子表", "货品ID"};
    }
    return r;
}

QList<ReferenceCheck> partners() {
    // A balance row that holds money keeps its partner: deleting the partner
    // would drop that money from every report.
    QList<ReferenceCheck> r = {{"库存明细表", "往来单位ID"},
                               {"帐户收支明细表", "往来单位ID"},
                               {"当前应收应付表", "单位ID", "(应收款 <> 0 OR 应付款 <> 0)"}};
    for (const QString& h : documentHeaders()) r << ReferenceCheck{h, "往来单位ID"};
    return r;
}

QList<ReferenceCheck> accounts() {
    return {{"帐户收支明细表", "帐户ID"}, {"当前帐户表", "帐户ID", "金额 <> 0"},
            {"日记帐", "帐户ID"},         {"对帐单", "帐户ID"},
            {"付款单", "帐户ID"},         {"收款单", "帐户ID"},
            {"POS单", "帐户ID"},          {"参数表", "零售帐户ID"}};
}

QList<ReferenceCheck> warehouses() {
    QList<ReferenceCheck> r = {{"期初库存表", "仓库ID"}, {"当前库存表", "仓库ID"}, {"库存汇总表", "仓库ID"},
                               {"库存明细表", "仓库ID"}, {"调拨单", "调出仓库ID"}, {"调拨单", "调入仓库ID"},
                               {"参数表", "零售仓库ID"}};
    for (const QString& h : documentHeaders()) {
        if (h != "调拨单" && h != "付款单" && h != "收款单") r << ReferenceCheck{h, "仓库ID"};
    }
    return r;
}

}  // namespace

const QList<ReferenceCheck>& referencesTo(MasterKind kind) {
    static const QList<ReferenceCheck> p = products(), c = partners(), a = accounts(), w = warehouses();
    switch (kind) {
        case MasterKind::Product:
            return p;
        case MasterKind::Partner:
            return c;
        case MasterKind::Account:
            return a;
        case MasterKind::Warehouse:
            break;
    }
    return w;
}

bool isInUse(Database& db, MasterKind kind, qint64 id) {
    return isReferenced(db, referencesTo(kind), id);
}

}  // namespace lanyi
