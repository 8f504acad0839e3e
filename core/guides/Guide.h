#pragma once

#include "guides/TubeSpec.h"
#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velloran {

// One guide of a GuideSet.
struct Guide {
    uint64_t id = 0;
    StrandRoot root;           // face -1 until attached to the scalp
    std::vector<Vec3f> points; // root first
    std::map<std::string, float> attributes;
    std::map<std::string, std::vector<float>> pointAttributes; // one value per point
    bool hasTube = false;
    TubeSpec tube;
    Vec3f frameUp{1.0f, 0.0f, 0.0f};
    int32_t level = 0;
};

} // namespace velloran
