#pragma once
// From shortage to purchase: the rows of 物资短缺表 become unapproved purchase
// receipts (采购收货单), one per warehouse and supplier. The supplier is the
// one of the product's last approved receipt; products never bought from
// anyone go to a document without a supplier, which the clerk completes. The
// quantity fills the stock up to the upper limit (to the lower one when there
// is none), the price is what the line dialog would propose.

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

#include "documents/document.h"

namespace lanyi {

class Session;

inline const QString kReorderType = QStringLiteral("采购收货单");

struct ReorderLine {
    int productID = 0;
    QString number, name, unit;
    double current = 0;  // the warehouse's quantity now
    double lowerLimit = 0, upperLimit = 0;
    double quantity = 0;  // to order
    double price = 0;
    double amount = 0;
};

struct ReorderDocument {
    int warehouseID = 0;
    QString warehouse;
    int supplierID = 0;  // 0: no supplier found
    QString supplier;
    QList<ReorderLine> lines;
    QString billNo;  // once saved
    double total() const;
};

struct ReorderPlan {
    QList<ReorderDocument> documents;  // by warehouse, suppliers by name, the one without last
    bool empty() const { return documents.isEmpty(); }
};

// A row of 物资短缺表: product and warehouse.
using ShortageKey = QPair<int, int>;

// Every row of 物资短缺表 (only the warehouse's when one is given), by product.
QList<ShortageKey> shortageKeys(const Session& session, int warehouseID = 0);

// The documents the rows make; rows no longer short are left out. Throws
// DbError.
ReorderPlan planReorder(const Session& session, const QList<ShortageKey>& rows);

// The document a planned one becomes: a new 采购收货单 of `date` with the
// plan's warehouse, supplier (none when the plan has none) and lines.
Document reorderDocument(const Session& session, const ReorderDocument& planned, const QDate& date);

struct ReorderOutcome {
    bool ok = false;
    QString message;      // the refusal, nothing saved
    QStringList billNos;  // the saved ones, in plan order
};

// Saves the planned documents that have a supplier, all in one transaction
// (a refusal of one saves none), and writes their numbers into the plan. The
// document without a supplier is not saved: the clerk completes it first.
// Each saved one is logged "新增并保存单据".
ReorderOutcome saveReorder(const Session& session, ReorderPlan& plan, const QDate& date);

}  // namespace lanyi
