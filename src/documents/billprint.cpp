/*
 * Flattens a document into two row-list data sets for the print templates: one header row and one
 * row per line. Each set pairs a list of column names with values in the same order. The fixed
 * columns come first, then the type's own header fields or line columns.
 */
#include "documents/billprint.h"

namespace lanyi {

BillPrintData billPrintData(const DocumentType& type, const Document& d, double total) {
    // Each name here must line up one to one with the value in the same position in head below.
    QStringList headFields{"单号",   "日期",     "操作员", "备注", "审核",
                           "审核人", "审核日期", "年度",   "期间", "总金额"};
    // The approval flag prints as 1 or 0, not as a bool.
    QVariantList head{d.billNo,   d.date,       d.operatorName, d.memo,   d.approved ? 1 : 0,
                      d.approver, d.approvedOn, d.year,         d.period, total};
    for (const HeaderField& f : type.fields) {
        headFields << f.column;
        head << d.value(f.column);
        if (!f.nameColumn.isEmpty()) {
            headFields << f.nameColumn;
            // A reference field contributes two columns: its ID, then its display name stored
            // under the name column.
            head << d.name(f.column);
        }
    }
    QStringList lineFields{"序号", "货品ID", "货品编号", "货品名称", "单位", "数量", "单价", "金额", "备注"};
    for (const LineColumn& c : type.lineColumns) lineFields << c.column;
    QList<QVariantList> lines;
    int n = 0;
    for (const DocumentLine& l : d.lines) {
        // 序号 counts from 1 in the order of d.lines.
        QVariantList row{++n,        l.productID, l.productNumber, l.productName, l.unit,
                         l.quantity, l.price,     l.amount,        l.memo};
        // A line without a value for a column gives an invalid QVariant, and the row length still
        // matches lineFields.
        for (const LineColumn& c : type.lineColumns) row << l.extra.value(c.column);
        lines << row;
    }
    return BillPrintData{RowListDataSet(headFields, {head}), RowListDataSet(lineFields, lines)};
}

}  // namespace lanyi
