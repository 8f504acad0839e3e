#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velloran::simtest {

// One baked frame: guides of `pointsPerGuide` points, ids and points in guide order, and per
// point wetness when not empty.
struct BakedFrame {
    std::vector<uint64_t> ids;
    std::vector<Vec3f> points;
    std::vector<float> wetness;
    int32_t pointsPerGuide = 2;
};

// Two guides (ids 5 and 6) of two points at height z, wetness z and z + 0.5 when wet.
BakedFrame twoGuides(float z, bool wet);

// Writes the frames as the curves object `name` under the top object, one sample per frame
// from `start` seconds, `step` apart, through the archive layer's writer. Returns the path.
std::string writeBake(const std::string& file, const std::string& name,
                      const std::vector<BakedFrame>& frames, double start, double step);

// A path in the test's temporary folder.
std::string scratchPath(const std::string& name);

} // namespace velloran::simtest
