#include "ledger/runningbalances.h"

#include <QSqlRecord>

#include "data/database.h"
#include "data/parameters.h"
#include "ledger/postingplan.h"

namespace lanyi {

int updateRunningBalances(Database& db, const Parameters& params, const SqlCondition& where) {
    const QList<QSqlRecord> rows = db.rows(
        QStringLiteral(
            "SELECT ID, 货品ID, 仓库ID, IOFlag, 入库数量, 入库金额, 出库数量, 出库金额, 结存数量, 结存单价, "
            "结存金额 FROM 库存明细表%1 ORDER BY 货品ID, 仓库ID, ID")
            .arg(where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.text),
        where.binds);
    struct Balance {
        QVariant id;
        double qty, price, amount;
    };
    QList<Balance> changed;
    qint64 product = -1, warehouse = -1;
    double qty = 0, amount = 0;
    for (const QSqlRecord& r : rows) {
        const qint64 g = r.value(1).toLongLong(), w = r.value(2).toLongLong();
        const bool first = g != product || w != warehouse;
        product = g;
        warehouse = w;
        if (first && r.value(3).toInt() == ioflag::OpeningMarker) {
            // The period starts from its opening row, as stored.
            qty = r.value(8).toDouble();
            amount = r.value(10).toDouble();
            continue;
        }
        if (first) qty = amount = 0;  // no opening row: the balance starts at nothing
        qty = params.round(qty + r.value(4).toDouble() - r.value(6).toDouble());
        amount = params.round(amount + r.value(5).toDouble() - r.value(7).toDouble());
        double price = 0;
        if (qty != 0) {
            price = params.round(amount / qty);
        } else {
            amount = 0;
        }
        if (qty != r.value(8).toDouble() || price != r.value(9).toDouble() ||
            amount != r.value(10).toDouble())
            changed << Balance{r.value(0), qty, price, amount};
    }
    // Only what changed is written, all of it or nothing; a posting between
    // the read and the write is taken up by the next refresh.
    if (changed.isEmpty()) return 0;
    Transaction tx(db);
    for (const Balance& b : changed) {
        db.run(QStringLiteral("UPDATE 库存明细表 SET 结存数量 = ?, 结存单价 = ?, 结存金额 = ? WHERE ID = ?"),
               {b.qty, b.price, b.amount, b.id});
    }
    tx.commit();
    return int(changed.size());
}

}  // namespace lanyi
