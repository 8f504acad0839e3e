#pragma once

#include "guides/ProfilePoint.h"
#include "guides/TubeProfile.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

// A named tube cross-section drawn by the user, shared immutable by the groom's shape library
// and every tube that uses it.
struct CustomTubeShape {
    std::string name;
    std::vector<ProfilePoint> points; // control outline: apart, fitted to [-1, 1]², anticlockwise
    bool smooth = true;               // curved edges (centripetal Catmull-Rom), else straight
    uint64_t hash = 0;                // hash of points and smooth; the name is not in it
    TubeProfile profile;
};

// A groom's custom shapes by name.
using TubeShapeLibrary = std::map<std::string, std::shared_ptr<const CustomTubeShape>>;

// Throws std::invalid_argument when a custom shape may not have this name: empty, over 64
// bytes, other characters than ASCII letters, digits, space, '_', '-' and '.', a space at
// either end, or a built-in shape's name (exact case).
void checkTubeShapeName(const std::string& name);

// The validated shape: near-duplicate points dropped, fitted so its outline spans [-1, 1]²,
// turned counter-clockwise, with its profile, corners and pole. Throws std::invalid_argument
// naming the first rule the name or the points break.
std::shared_ptr<const CustomTubeShape>
makeCustomTubeShape(const std::string& name, std::vector<ProfilePoint> points, bool smooth);

} // namespace velloran
