/*
 * Turns a unit name into a display scale, suffix and decimal count through a chain of exact string
 * tests, in which the first match returns.
 */
#include "app/panels/paramValueFormat.h"

#include <algorithm>

namespace velloran::app {

ValueFormat paramValueFormat(const std::string& unit, bool integer, int decimals) {
    const int d = decimals >= 0 ? decimals : 3;
    // Scaling by 100 moves the point two places, so two decimals fewer are kept, held to 0 or 1:
    // the default 3 gives 1, and 0.256 reads 25.6%.
    if (unit == "fraction" && !integer)
        return {100.0, QStringLiteral("%"), std::clamp(d - 2, 0, 1)};
    if (unit == "angle")
        return {1.0, QStringLiteral("°"), 1};
    if (unit == "turns")
        return {1.0, QStringLiteral(" turns"), d};
    if (unit == "seconds")
        return {1.0, QStringLiteral(" s"), d};
    if (unit == "pixels")
        return {1.0, QStringLiteral(" px"), integer ? 0 : d};
    if (unit == "acceleration")
        return {1.0, QStringLiteral(" /s²"), d};
    return {1.0, QString(), d};
}

} // namespace velloran::app
