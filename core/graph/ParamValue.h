#pragma once

#include "strands/Ramp.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace velloran {

// Where a mappable number parameter takes its values from.
struct MapRef {
    // 0 texture, 1 colorSet, 2 attribute, 3 expression, 4 guide.
    int kind = 0;
    // An image path, a colour set name, an attribute map name, an expression or a guide layer.
    std::string source;
    // 0 r, 1 g, 2 b, 3 a, 4 luminance.
    int component = 0;
    float min = 0.0f;
    float max = 1.0f;
    // Further named integers kept with the reference.
    std::vector<std::pair<std::string, int>> entries;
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
