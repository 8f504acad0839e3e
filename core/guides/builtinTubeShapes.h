#pragma once

#include "guides/ProfilePoint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

struct TubeProfile;

// A control outline a user can start a custom shape from.
struct TubeControlOutline {
    std::vector<ProfilePoint> points;
    bool smooth = true;
};

// True, with the index in *index, for "round" (0), "ribbon" (1), "teardrop" (2) and "blade"
// (3), exact case; false otherwise, *index unchanged.
bool builtinTubeShape(const std::string& name, uint8_t* index);

// The profile of a built-in shape, round for an index of 4 or more. The table is built once,
// thread-safely, and lives until the program ends.
const TubeProfile& builtinTubeProfile(uint64_t index);

// The shape's control outline (fitted to [-1, 1]²) and smooth flag; no points and smooth for an
// index of 4 or more.
TubeControlOutline builtinTubeControlOutline(uint64_t index);

// "ribbon", "teardrop" and "blade" for 1, 2 and 3; "round" for any other index.
const std::string& builtinTubeShapeName(uint64_t index);

// The four names in index order.
const std::vector<std::string>& builtinTubeShapeNames();

// The cross-section queries on a bare built-in shape, round for index 0 (and 4 or more).
float builtinTubeDepth(uint64_t index, float x, float y);
float builtinTubeDistanceOutside(uint64_t index, float aspect, float x, float y, float limit);
bool builtinTubeContains(uint64_t index, float x, float y);
ProfilePoint builtinTubeRandomPoint(uint64_t index, uint64_t seed);

} // namespace velloran
