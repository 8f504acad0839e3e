#pragma once

#include "strands/Ramp.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace velloran {

// Where a map reference reads its values; the numbers are stored and hashed.
enum class MapSource : int { texture = 0, colorSet = 1, attribute = 2, expression = 3, guide = 4 };

// Where a mappable number parameter takes its values from.
struct MapRef {
    MapSource kind = MapSource::texture;
    // An image path, a colour set name, an attribute map name, an expression or a guide layer.
    std::string source;
    // 0 r, 1 g, 2 b, 3 a, 4 luminance.
    int component = 0;
    float min = 0.0f;
    float max = 1.0f;
    // Named numbers an expression reference compiles with.
    std::vector<std::pair<std::string, float>> entries;
};

// A parameter value. The alternative's index (0 to 6) is the value's kind and enters hashes.
using ParamValue = std::variant<bool, long long, double, std::string, Vec3f, Ramp, MapRef>;

// One value for a whole node, as a Value port carries it.
struct UniformValue {
    ParamValue value;
    // The value changes over time (an expression of the frame, a keyed value).
    bool timeVarying = false;
};

// Folds one value into h: its alternative, then its bytes in memory order (texts as length and
// bytes, a ramp's key count and linear flag before its keys, a map reference field by field).
// Two values are equal for the graph when this agrees from seed 0.
uint64_t hashParamValue(uint64_t h, const ParamValue& value);

} // namespace velloran
