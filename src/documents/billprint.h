#pragma once
// What a document prints: its header and its lines as the print templates of
// its type (category: the header table) read them. The document window's
// 打印 and lanyi-cli's bill print both print from this.

#include "documents/document.h"
#include "documents/documenttype.h"
#include "printing/printdata.h"

namespace lanyi {

struct BillPrintData {
    RowListDataSet master;  // one row: the header
    RowListDataSet detail;  // the lines, 序号 from 1
};

// total: the 总金额 the document comes to (as the window shows it).
BillPrintData billPrintData(const DocumentType& type, const Document& d, double total);

}  // namespace lanyi
