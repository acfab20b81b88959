#pragma once

namespace lanyi {

// Half away from zero at the given decimals, judged on the shortest decimal
// text of the double: 0.125 -> 0.13, 2.675 -> 2.68, 1.005 -> 1.01, -0.125 -> -0.13.
double roundHalfAway(double value, int decimals);

}  // namespace lanyi
