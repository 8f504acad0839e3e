#pragma once

#include "strands/Vec3f.h"

#include <cstdint>

namespace velloran {

// The random trim of the Length node: losses between lo and hi of the kept share, on a share
// of the strands; active when hi > 0.
struct RandomTrim {
    float lo = 0.0f;
    float hi = 0.0f;
    uint64_t seed = 0;
};

// The share of strand `id`'s length it keeps, clamped to [0, 1] (NaN counts as 0): keep, times
// 1 minus a random loss when the trim is active and the strand is drawn, which it always is
// at a fraction of 1 or more. Depends on the id and seed alone, not on order or threads.
float keptShare(float keep, float fraction, uint64_t id, const RandomTrim& trim);

// Writes to `to` the strand's n points `from` laid evenly by arc length along its first `share`
// of length, the root staying; fewer than 2 points are copied as they are. `to` holds n points
// and does not overlap `from`.
void trimStrandInto(const Vec3f* from, uint64_t n, float share, Vec3f* to);

} // namespace velloran
