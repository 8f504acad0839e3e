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

// Lays the strand's n points evenly by arc length along its first `share` of length, the root
// staying; fewer than 2 points stay as they are. Scratch is per thread.
void trimStrand(Vec3f* points, uint64_t n, float share);

} // namespace velloran
