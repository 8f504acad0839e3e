/*
 * Turns a JSON list of saved stroke points into photo points, taking the first two entries of each
 * element and ignoring further ones.
 */
#include "reference/strokePointsJson.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <stdexcept>

namespace velloran {

std::vector<PhotoPoint> readStrokePoints(const nlohmann::json& value) {
    std::vector<PhotoPoint> points;
    for (const nlohmann::json& element : value) {
        if (!element.is_array() || element.size() < 2)
            throw std::invalid_argument("a stroke point is [u, v]");
        points.push_back({readCoordinate(element[0]), readCoordinate(element[1])});
    }
    return points;
}

float readCoordinate(const nlohmann::json& value) {
    // Tested before the conversion, because get<float> throws a type error on null.
    if (value.is_null())
        return std::numeric_limits<float>::quiet_NaN();
    return value.get<float>();
}

} // namespace velloran
