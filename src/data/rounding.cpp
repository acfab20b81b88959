/*
 * Rounds doubles half away from zero by doing decimal arithmetic on their shortest fixed-point
 * text, and formats figures with a fixed count of decimals.
 */
#include "data/rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace lanyi {

double roundHalfAway(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    if (decimals < 0) decimals = 0;
    if (decimals > 15) decimals = 15;
    // The shortest text that reads back as this double is what the user typed or saw.
    char buf[512];
    // Fixed notation with no precision gives the shortest digits that read back as the same
    // double, so 2.675 appears as "2.675".
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc()) return value;
    std::string s(buf, res.ptr);
    const bool negative = !s.empty() && s[0] == '-';
    if (negative) s.erase(0, 1);
    std::string intPart = s, frac;
    if (const auto dot = s.find('.'); dot != std::string::npos) {
        intPart = s.substr(0, dot);
        frac = s.substr(dot + 1);
    }
    if (frac.size() <= size_t(decimals)) return value;  // nothing to round
    // Only the first dropped digit decides. For 2.675 at 2 decimals, intPart is "2" and frac is
    // "675"; frac[2] is '5', so digits "267" becomes "268" and the text becomes "2.68".
    const bool up = frac[decimals] >= '5';
    std::string digits = intPart + frac.substr(0, decimals);
    if (up) {
        int i = int(digits.size()) - 1;
        while (i >= 0) {
            if (digits[i] == '9') {
                digits[i] = '0';
                --i;
            } else {
                ++digits[i];
                break;
            }
        }
        // A carry through all nines adds a digit: 9.995 at 2 decimals gives "999", then "000",
        // then "1000", which reads back as 10.00.
        if (i < 0) digits.insert(digits.begin(), '1');
    }
    std::string text = digits.substr(0, digits.size() - decimals);
    if (decimals > 0) {
        text.push_back('.');
        text.append(digits, digits.size() - decimals, std::string::npos);
    }
    double out = std::strtod(text.c_str(), nullptr);
    // Only a non-zero result is negated, so -0.001 at 2 decimals returns 0 and not -0.
    if (negative && out != 0.0) out = -out;
    return out == 0.0 ? 0.0 : out;  // never -0
}

QString figureText(double value, int decimals) {
    decimals = std::clamp(decimals, 0, 15);
    // The 'f' format pads with zeros, so 2.5 at 2 decimals shows as "2.50".
    return QString::number(roundHalfAway(value, decimals), 'f', decimals);
}

}  // namespace lanyi
