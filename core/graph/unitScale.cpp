#include "graph/unitScale.h"

#include <cmath>

namespace velloran {

std::optional<double> unitScale(std::string_view unit, double s) {
    if (unit == "length" || unit == "width")
        return s;
    if (unit == "density")
        return 1.0 / (s * s);
    if (unit == "perLength")
        return 1.0 / s;
    return std::nullopt;
}

UnitFactors unitFactors(double s) {
    UnitFactors factors;
    for (const char* unit : {"length", "width", "density", "perLength"})
        factors.emplace(unit, *unitScale(unit, s));
    return factors;
}

bool isUsefulScale(double s) { return std::isfinite(s) && s > 0.0 && std::abs(s - 1.0) > 1e-9; }

} // namespace velloran
