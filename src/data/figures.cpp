#include "data/figures.h"

#include <algorithm>
#include <cmath>

#include "data/refusal.h"

namespace lanyi {

namespace {
int clampDecimals(int decimals) { return std::clamp(decimals, 0, 8); }
}  // namespace

double figureLimit(int decimals) { return std::pow(10.0, kFigureDigits - clampDecimals(decimals)); }

bool figureInRange(double value, int decimals) {
    return std::isfinite(value) && std::fabs(value) < figureLimit(decimals);
}

QString figureLimitText(int decimals) {
    return QString::number(figureLimit(decimals), 'f', 0);
}

std::optional<QString> figureProblem(const QString& field, double value, int decimals) {
    if (figureInRange(value, decimals)) return std::nullopt;
    return QStringLiteral("%1超出范围：必须是有限的数字，绝对值小于%2！").arg(field, figureLimitText(decimals));
}

void requireFigure(const QString& field, double value, int decimals) {
    if (auto p = figureProblem(field, value, decimals)) throw Refusal(*p);
}

}  // namespace lanyi
