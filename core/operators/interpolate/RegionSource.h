#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

class RegionMap;

// The painted colour under every strand root, and the map it was read from.
struct RegionSource {
    std::shared_ptr<const RegionMap> map;
    std::shared_ptr<const std::vector<Vec3f>> rootColours;
    std::string name;
    uint64_t mapHash = 0;
};

} // namespace velloran
