#pragma once
// The range of the figures the books hold. Quantities, prices and amounts are
// doubles, which keep 15 significant decimal digits exactly through every
// round trip (text, both engines, back). A figure with the account set's
// decimals therefore stays exact while its magnitude is below
// 10^(15 - decimals): 10,000,000,000,000 at two decimals. Anything larger, or
// not finite (inf, nan), is refused where it enters and reported by the
// ledger check.

#include <QString>
#include <QStringList>
#include <optional>

namespace lanyi {

inline constexpr int kFigureDigits = 15;

// The smallest magnitude that is out of range at these decimals (clamped 0..8).
double figureLimit(int decimals);
// True when the value is finite and its magnitude below figureLimit(decimals).
bool figureInRange(double value, int decimals);
// Empty when the value is in range; else the refusal naming the field and the
// limit: "数量超出范围：必须是有限的数字，绝对值小于10000000000000！"
std::optional<QString> figureProblem(const QString& field, double value, int decimals);
// Throws Refusal with figureProblem's text.
void requireFigure(const QString& field, double value, int decimals);
// The limit as the messages write it: "10000000000000".
QString figureLimitText(int decimals);

class Database;

// How the rows that hold balances are named in a refusal, by the names the
// user typed (the ID where the record is gone): "货品“螺丝”在仓库“总仓”",
// "往来单位“甲公司”", "帐户“现金”".
QString stockRowName(Database& db, qint64 warehouseID, qint64 productID);
QString partnerRowName(Database& db, qint64 partnerID);
QString accountRowName(Database& db, qint64 accountID);

// The stored figures (every money and quantity column of the account set's
// tables but the parameters' own) that would be out of range at these
// decimals, each as "期初库存表（仓库“总仓”，货品“螺丝”）数量 = 20000000000",
// at most `most` of them, table by table in the schema's order.
QStringList storedFiguresOutOfRange(Database& db, int decimals, int most);

}  // namespace lanyi
