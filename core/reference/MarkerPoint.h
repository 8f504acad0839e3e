#pragma once

#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <cstdint>

namespace velloran {

// A point tied to a surface or to a photo: a transfer marker on a scalp or one half of a photo
// landmark. A point on a photo has face -1 and position (x, y, 0) in photo pixels.
struct MarkerPoint {
    StrandRoot location;
    Vec3f position;
    // 0 for a point placed alone; two mirror twins carry the same nonzero id.
    int32_t twin = 0;

    friend bool operator==(const MarkerPoint&, const MarkerPoint&) = default;
};

// The form of every photo landmark: face -1, u = v = 0, position (x, y, 0), no twin.
constexpr MarkerPoint photoPoint(float x, float y) { return {{-1, 0.0f, 0.0f}, {x, y, 0.0f}, 0}; }

} // namespace velloran
