#pragma once
// The purchase and sales documents: 采购收货单, 采购退货单, 销售出货单, 销售退货单.

#include <QString>
#include <optional>

namespace lanyi {

class Document;
class Session;

void registerTradeBills();

// The right that shows what a sale cost and earned.
inline const QString kGrossProfitRight = QStringLiteral("毛利查看");

struct GrossProfit {
    double cost = 0;    // the lines' 成本金额, valued at approval
    double profit = 0;  // 总金额 − cost
};

// The cost and gross profit of an approved sales shipment, for a user who
// holds 毛利查看; nothing for anyone else, any other document, or before approval.
std::optional<GrossProfit> grossProfit(const Session& session, const Document& doc);

}  // namespace lanyi
