#pragma once
// What the line dialog shows beside the proposed price, so that the clerk
// can judge it: the quantity on hand in the document's warehouse and the last
// price of the product with the document's partner (the last purchase from
// this supplier, the last sale to this customer, approved documents only).

#include <QString>
#include <optional>

namespace lanyi {

class Database;
class Document;
struct DocumentType;

// Which of the partner's approved documents the last price is read from.
enum class PartnerPriceSide { None, Purchase, Sales };
PartnerPriceSide partnerPriceSide(const DocumentType& type);
// "最近进价" or "最近售价"; empty for a type without a partner price.
QString partnerPriceCaption(PartnerPriceSide side);

// The price of the product on the partner's latest approved purchase
// receipt or sales shipment (by date, then by entry); nothing when there is none.
std::optional<double> lastPartnerPrice(Database& db, PartnerPriceSide side, int partnerID, int productID);

// The warehouse whose stock a line of this document is judged against: the
// one that prices its lines, else its 仓库; 0 while none is chosen.
int documentWarehouse(const Document& doc);

struct LineFacts {
    std::optional<double> onHand;  // nothing while the document names no warehouse
    PartnerPriceSide side = PartnerPriceSide::None;
    std::optional<double> lastPrice;  // nothing without partner, or never traded
};
LineFacts lineFacts(Database& db, const Document& doc, int productID);

}  // namespace lanyi
