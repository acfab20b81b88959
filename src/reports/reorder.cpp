/*
 * Turns rows of the shortage view into purchase receipts. planReorder reads the still-short rows,
 * computes each quantity, looks up all last suppliers in one statement, prices each line as the
 * line dialog would and groups the lines by warehouse and supplier. reorderDocument builds a
 * Document from one planned document. saveReorder saves those with a supplier and writes their
 * numbers back into the plan, so it takes a plan that planReorder produced.
 */
#include "reports/reorder.h"

#include <QHash>
#include <QSet>
#include <QSqlRecord>
#include <algorithm>

#include "data/database.h"
#include "data/refusal.h"
#include "data/session.h"
#include "documents/documentservice.h"

namespace lanyi {

namespace {

// A missing registration ends in a Refusal instead of a null result.
const DocumentType& reorderType() {
    const DocumentType* t = DocumentTypes::find(kReorderType);
    if (!t) throw Refusal(QStringLiteral("单据类型未注册：") + kReorderType);
    return *t;
}

// A product with no approved receipt gets this default: ID 0 and an empty name, which marks a
// document without a supplier.
struct Supplier {
    int id = 0;
    QString name;
};

// The supplier of each product's last approved receipt (by date, then the
// later document), one statement for all of them.
QHash<int, Supplier> lastSuppliers(Database& db, const QList<int>& products) {
    // Without products no statement is sent. Within each product the rows come newest first, so
    // the first row kept is its last approved receipt and the later ones are skipped.
    QHash<int, Supplier> out;
    if (products.isEmpty()) return out;
    QStringList marks;
    QVariantList binds;
    for (int p : products) {
        marks << QStringLiteral("?");
        binds << p;
    }
    const QString sql =
        QStringLiteral(
            "SELECT l.货品ID, h.往来单位ID, p.单位名称 FROM 采购收货单子表 l JOIN 采购收货单 h "
            "ON h.单号 = l.单号 JOIN 往来单位表 p ON p.ID = h.往来单位ID WHERE h.审核 = 1 AND "
            "l.货品ID IN (%1) ORDER BY l.货品ID, h.日期 DESC, h.ID DESC")
            .arg(marks.join(QStringLiteral(", ")));
    for (const QSqlRecord& r : db.rows(sql, binds)) {
        const int product = r.value(0).toInt();
        if (!out.contains(product)) out.insert(product, Supplier{r.value(1).toInt(), r.value(2).toString()});
    }
    return out;
}

}  // namespace

double ReorderDocument::total() const {
    double t = 0;
    for (const ReorderLine& l : lines) t += l.amount;
    return t;
}

// A warehouse ID of 0 lists every warehouse.
QList<ShortageKey> shortageKeys(const Session& session, int warehouseID) {
    QList<ShortageKey> out;
    QString sql = QStringLiteral("SELECT 货品ID, 仓库ID FROM view物资短缺表");
    QVariantList binds;
    if (warehouseID) {
        sql += QStringLiteral(" WHERE 仓库ID = ?");
        binds << warehouseID;
    }
    sql += QStringLiteral(" ORDER BY 货品ID, 仓库ID");
    for (const QSqlRecord& r : session.db().rows(sql, binds))
        out << ShortageKey{r.value(0).toInt(), r.value(1).toInt()};
    return out;
}

ReorderPlan planReorder(const Session& session, const QList<ShortageKey>& rows) {
    ReorderPlan plan;
    // An empty list returns an empty plan without reading the database.
    if (rows.isEmpty()) return plan;
    Database& db = session.db();
    const Parameters params = session.parameters();
    const DocumentType& type = reorderType();
    // The whole view is read once and filtered against this set, instead of one statement per key.
    const QSet<ShortageKey> wanted(rows.begin(), rows.end());

    // The rows as the view has them now: one still short is ordered, one
    // filled meanwhile is not.
    struct Row {
        int warehouseID;
        QString warehouse;
        ReorderLine line;
    };
    QList<Row> found;
    QList<int> products;
    for (const QSqlRecord& r : db.rows(QStringLiteral(
             "SELECT v.货品ID, v.仓库ID, v.仓库, v.货品编号, v.货品名称, v.单位, v.数量, v.库存下限, "
             "p.库存上限 "
             "FROM view物资短缺表 v JOIN 货品表 p ON p.ID = v.货品ID ORDER BY v.货品ID, v.仓库ID"))) {
        const ShortageKey key{r.value(0).toInt(), r.value(1).toInt()};
        if (!wanted.contains(key)) continue;
        Row row{key.second, r.value(2).toString(), {}};
        ReorderLine& l = row.line;
        l.productID = key.first;
        l.number = r.value(3).toString();
        l.name = r.value(4).toString();
        l.unit = r.value(5).toString();
        l.current = r.value(6).toDouble();
        l.lowerLimit = r.value(7).toDouble();
        l.upperLimit = r.value(8).toDouble();
        // Fills to the upper limit when it is above the current quantity, else to the lower limit.
        // With current 3, lower 10 and upper 50 the order is 47; with upper 0 it is 7.
        const double target = l.upperLimit > l.current ? l.upperLimit : l.lowerLimit;
        l.quantity = params.round(target - l.current);
        // A row filled meanwhile, or one whose rounded quantity is zero, adds no line.
        if (l.quantity <= 0) continue;
        found << row;
        if (!products.contains(l.productID)) products << l.productID;
    }
    const QHash<int, Supplier> suppliers = lastSuppliers(db, products);

    // Lines with the same warehouse and supplier ID share a document. All of a warehouse's
    // products without a supplier fall into one document with supplier 0.
    for (Row& row : found) {
        const Supplier s = suppliers.value(row.line.productID);
        auto it = std::find_if(plan.documents.begin(), plan.documents.end(), [&](const ReorderDocument& d) {
            return d.warehouseID == row.warehouseID && d.supplierID == s.id;
        });
        if (it == plan.documents.end()) {
            plan.documents << ReorderDocument{row.warehouseID, row.warehouse, s.id, s.name, {}, {}};
            it = plan.documents.end() - 1;
        }
        // The price the line dialog proposes on this document.
        Document doc(type);
        // The draft carries only the warehouse, so the proposal is the one for that warehouse with
        // no supplier set.
        doc.set(QStringLiteral("仓库ID"), row.warehouseID);
        const LineFigures f = roundedFigures(params, row.line.quantity,
                                             LineDraft(db, doc, params).proposedPrice(row.line.productID));
        row.line.price = f.price;
        row.line.amount = f.amount;
        it->lines << row.line;
    }
    // Warehouses sort by name. Within one warehouse, documents with a supplier come before the one
    // without, and suppliers sort by name; the stable sort keeps creation order among equal keys.
    std::stable_sort(plan.documents.begin(), plan.documents.end(),
                     [](const ReorderDocument& a, const ReorderDocument& b) {
                         if (a.warehouse != b.warehouse) return a.warehouse < b.warehouse;
                         if ((a.supplierID == 0) != (b.supplierID == 0)) return b.supplierID == 0;
                         return a.supplier < b.supplier;
                     });
    return plan;
}

// Each planned line is copied field by field, price and amount included, without a new proposal.
Document reorderDocument(const Session& session, const ReorderDocument& planned, const QDate& date) {
    Document d = DocumentService(session).create(reorderType());
    d.date = date;
    d.set(QStringLiteral("仓库ID"), planned.warehouseID, planned.warehouse);
    if (planned.supplierID) d.set(QStringLiteral("往来单位ID"), planned.supplierID, planned.supplier);
    for (const ReorderLine& l : planned.lines) {
        DocumentLine line;
        line.productID = l.productID;
        line.productNumber = l.number;
        line.productName = l.name;
        line.unit = l.unit;
        line.quantity = l.quantity;
        line.price = l.price;
        line.amount = l.amount;
        d.lines << line;
    }
    return d;
}

ReorderOutcome saveReorder(const Session& session, ReorderPlan& plan, const QDate& date) {
    ReorderOutcome out;
    Database& db = session.db();
    const DocumentService svc(session);
    // Each attempt rebuilds every document in a fresh transaction and restarts the number list. A
    // failure on the fourth attempt, or an error not worth retrying, is rethrown.
    for (int attempt = 1;; ++attempt) {
        QStringList numbers;
        try {
            Transaction tx(db);
            for (const ReorderDocument& p : plan.documents) {
                if (!p.supplierID) continue;
                Document d = reorderDocument(session, p, date);
                const Outcome o = svc.saveWithin(d);
                if (!o.ok) {
                    out.message = o.message;
                    return out;  // the transaction rolls back: nothing saved
                }
                numbers << o.billNo;
            }
            // When no document has a supplier, the empty transaction commits and the outcome is ok
            // with no numbers.
            tx.commit();
        } catch (const DbError& e) {
            // Another workstation took a number or broke a deadlock: all of them again.
            if (attempt < 4 && worthRetrying(e)) continue;
            throw;
        }
        // Numbers were collected only for documents with a supplier, in plan order, so the i-th
        // number goes to the i-th such document.
        int i = 0;
        for (ReorderDocument& p : plan.documents) {
            if (p.supplierID) p.billNo = numbers.value(i++);
        }
        // Logged only after the commit, one entry per saved document.
        for (int n = 0; n < numbers.size(); ++n)
            session.log(reorderType().caption, QStringLiteral("新增并保存单据"));
        out.ok = true;
        out.billNos = numbers;
        return out;
    }
}

}  // namespace lanyi
