#pragma once

#include "guides/ProfilePoint.h"

#include <cstdint>

namespace velloran {

struct TubeProfile;

// The normalised depth of a profile point: 1 at the pole (at the centre when round), 0 on the
// outline, negative outside; far outside, a box estimate. `round` is the built-in round shape
// used without a custom shape.
float outlineDepth(const TubeProfile& profile, bool round, float x, float y);

// The distance, in half-widths, from a profile point to the cross-section whose height is
// scaled by aspect (at least 1e-6); 0 inside. Returns the cheaper box distance once that
// exceeds limit.
float outlineDistanceOutside(const TubeProfile& profile, bool round, float aspect, float x, float y,
                             float limit);

// A point inside the profile drawn from the seed: uniform over the unit disc when round, else
// the first of 64 uniform tries in [-1, 1)² that lies inside, else the pole.
ProfilePoint outlineRandomPoint(const TubeProfile& profile, bool round, uint64_t seed);

} // namespace velloran
