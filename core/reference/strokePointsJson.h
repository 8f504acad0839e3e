#pragma once

#include "reference/PhotoPoint.h"

#include <nlohmann/json_fwd.hpp>

#include <vector>

namespace velloran {

// The points of a list (or the values of an object; null gives none). Each element must be a
// list of at least two entries, else std::invalid_argument "a stroke point is [u, v]"; its first
// two entries are numbers (true and false read as 1 and 0, null as NaN), otherwise the JSON
// library's type error is thrown.
std::vector<PhotoPoint> readStrokePoints(const nlohmann::json& value);

// A coordinate of a saved point: null reads as NaN, as non-finite numbers are written as null.
float readCoordinate(const nlohmann::json& value);

} // namespace velloran
