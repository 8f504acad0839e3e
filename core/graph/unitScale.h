#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velloran {

// Unit name to the factor its values take for one scale: "length" and "width" s, "density"
// 1 / (s x s), "perLength" 1 / s.
using UnitFactors = std::map<std::string, double, std::less<>>;

// The factor of the unit for the scale (new scalp size over old); none for any other unit text
// (compared exactly, case-sensitive, the empty text included).
std::optional<double> unitScale(std::string_view unit, double s);

// The four units' factors for the scale.
UnitFactors unitFactors(double s);

// Whether the scale changes anything: finite, above 0 and more than 1e-9 away from 1.
bool isUsefulScale(double s);

} // namespace velloran
