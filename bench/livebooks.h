#pragma once
// The account set a benchmark posts into: warehouses, numbered products,
// the same opening stock of every product in every warehouse, gone live.

#include <QDate>
#include <QStringList>
#include <cstdio>
#include <optional>

#include "data/database.h"
#include "data/session.h"
#include "ledger/batch.h"
#include "period/golive.h"

namespace lanyi::bench {

inline void addWarehouses(Database& db, const QStringList& names) {
    QList<QVariantList> rows;
    for (int i = 0; i < names.size(); ++i) rows << QVariantList{names[i], i + 1};
    batchInsert(db, "INSERT INTO 仓库表 (仓库名称, 排序) VALUES ", QString(), rows);
}

// Products P00001…; a purchase price only when one is given.
inline void addProducts(Database& db, int count, std::optional<double> purchasePrice = std::nullopt) {
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i) {
        QVariantList r{QStringLiteral("P%1").arg(i, 5, 10, QChar('0')), QStringLiteral("货品%1").arg(i)};
        if (purchasePrice) r << *purchasePrice;
        rows << (r << i);
    }
    batchInsert(db,
                purchasePrice ? "INSERT INTO 货品表 (货品编号, 货品名称, 采购价, 排序) VALUES "
                              : "INSERT INTO 货品表 (货品编号, 货品名称, 排序) VALUES ",
                QString(), rows);
}

// `quantity` of every product 1…products in every warehouse 1…warehouses at `cost`, then go-live.
inline void openAndGoLive(Database& db, Session& session, int warehouses, int products, double quantity,
                          double cost) {
    QList<QVariantList> rows;
    int sort = 0;
    for (int w = 1; w <= warehouses; ++w) {
        for (int g = 1; g <= products; ++g)
            rows << QVariantList{w, g, quantity, cost, quantity * cost, ++sort};
    }
    batchInsert(db, "INSERT INTO 期初库存表 (仓库ID, 货品ID, 数量, 成本价, 金额, 排序) VALUES ", QString(),
                rows);
    const Outcome o = GoLive(session).complete(2026, 6, QDate(2026, 6, 1));
    if (!o.ok) std::printf("go-live failed: %s\n", qPrintable(o.message));
}

}  // namespace lanyi::bench
