#pragma once

#include <QString>

namespace lanyi {

// Half away from zero at the given decimals, judged on the shortest decimal
// text of the double: 0.125 -> 0.13, 2.675 -> 2.68, 1.005 -> 1.01, -0.125 -> -0.13.
double roundHalfAway(double value, int decimals);

// The figure as grids, exports and lanyi-cli show it: rounded as above, with
// exactly that many decimals ("8.88" for 3 × 2.96, "2.68" for 2.675).
QString figureText(double value, int decimals);

}  // namespace lanyi
