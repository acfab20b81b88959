/*
 * Gathers the figures shown beside a line's price: the stock on hand in the document's warehouse,
 * read through StockQueries, and the product's last price with the document's partner, read from
 * approved purchase receipts or sales shipments. The document type's name decides which side, if
 * any, applies. lineFacts combines the helpers and leaves each figure empty when the product,
 * warehouse or partner field it needs is missing.
 */
#include "documents/linefacts.h"

#include "data/database.h"
#include "data/stockqueries.h"
#include "documents/document.h"

namespace lanyi {

PartnerPriceSide partnerPriceSide(const DocumentType& type) {
    // A return maps to the side of its forward document, so a purchase return shows the last
    // purchase price.
    if (type.name == QStringLiteral("采购收货单") || type.name == QStringLiteral("采购退货单"))
        return PartnerPriceSide::Purchase;
    if (type.name == QStringLiteral("销售出货单") || type.name == QStringLiteral("销售退货单"))
        return PartnerPriceSide::Sales;
    return PartnerPriceSide::None;
}

QString partnerPriceCaption(PartnerPriceSide side) {
    switch (side) {
        case PartnerPriceSide::Purchase:
            return QStringLiteral("最近进价");
        case PartnerPriceSide::Sales:
            return QStringLiteral("最近售价");
        case PartnerPriceSide::None:
            break;
    }
    return {};
}

std::optional<double> lastPartnerPrice(Database& db, PartnerPriceSide side, int partnerID, int productID) {
    // A missing side, partner or product gives nothing, without running a query.
    if (side == PartnerPriceSide::None || partnerID <= 0 || productID <= 0) return std::nullopt;
    // Returns are left out: their price is what was given back, not what was agreed.
    const QString header =
        side == PartnerPriceSide::Purchase ? QStringLiteral("采购收货单") : QStringLiteral("销售出货单");
    // The header table name is spliced in, and its line table is that name plus 子表. The ordering
    // takes the newest date, then the highest header ID, then the highest line ID; for two lines
    // on the same bill, the later-entered one's price wins.
    const QVariant price =
        db.scalar(QStringLiteral("SELECT d.单价 FROM %1子表 d JOIN %1 h ON h.单号 = d.单号 "
                                 "WHERE h.审核 = 1 AND h.往来单位ID = ? AND d.货品ID = ? "
                                 "ORDER BY h.日期 DESC, h.ID DESC, d.ID DESC LIMIT 1")
                      .arg(header),
                  {partnerID, productID});
    // No row and a NULL price both count as never traded.
    if (!price.isValid() || price.isNull()) return std::nullopt;
    return price.toDouble();
}

int documentWarehouse(const Document& doc) {
    const DocumentType& t = doc.type();
    // A type whose lines take their warehouse from a named field uses that field before a plain
    // 仓库ID header field.
    if (!t.lineWarehouseField.isEmpty()) return doc.id(t.lineWarehouseField);
    if (t.field(QStringLiteral("仓库ID"))) return doc.id(QStringLiteral("仓库ID"));
    return 0;
}

LineFacts lineFacts(Database& db, const Document& doc, int productID) {
    LineFacts f;
    f.side = partnerPriceSide(doc.type());
    // Without a product only the side is filled, so the caption can still be shown.
    if (productID <= 0) return f;
    if (const int w = documentWarehouse(doc); w > 0)
        f.onHand = StockQueries(db).GetStock(w, productID).quantity;
    // A type without a 往来单位ID field leaves lastPrice empty even when its side is set.
    if (doc.type().field(QStringLiteral("往来单位ID")))
        f.lastPrice = lastPartnerPrice(db, f.side, doc.id(QStringLiteral("往来单位ID")), productID);
    return f;
}

}  // namespace lanyi
