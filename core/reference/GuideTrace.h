#pragma once

#include "strands/Vec3f.h"

#include <string>
#include <vector>

namespace velloran {

// One strand traced from a root through the photo views.
struct GuideTrace {
    std::vector<Vec3f> points;  // the root, the lifted start, then one point per step
    float supportLength = 0.0f; // step times the summed capped weight of the seen steps
    float meanConfidence = 0.0f;
    std::string stop; // "length", "mask", "unseen", "shell" or "scalp"
    Vec3f tilt;       // from the root toward the fifth point, along the scalp
};

} // namespace velloran
