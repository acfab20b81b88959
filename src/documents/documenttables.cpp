/*
 * Hands each of the eleven header tables below to registerBillTable in the book state, one call
 * per name, in list order.
 */
#include "documents/documenttables.h"

#include <QStringList>

#include "data/bookstate.h"

namespace lanyi {

void registerDocumentTables() {
    static const QStringList headers = {"入库单",     "出库单",     "盘点单",     "组装拆卸单",
                                        "调拨单",     "采购收货单", "采购退货单", "销售出货单",
                                        "销售退货单", "付款单",     "收款单"};
    for (const QString& t : headers) registerBillTable(t);
}

}  // namespace lanyi
