#pragma once

#include "operators/collide/CollideSurface.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran {

class StrandSet;

// Moves the points of strand s out of the surfaces to the offset above them, each segment
// keeping the length it had on entry; the root point stays. Returns how many surfaces the early
// skip dropped for this strand. Safe from parallel tasks writing different strands.
uint32_t collideStrand(StrandSet& strands, uint64_t s, const std::vector<CollideSurface>& surfaces,
                       const CollideSettings& settings);

// The push v eased over a band s: length e^2 / (4s) below e = 2s, e - s from there; v itself
// when s or v is zero.
Vec3f softenPush(const Vec3f& v, float s);

// Spreads each displacement toward the root over the arc length lambda: D[k] becomes the
// weighted mean of itself and of the displacements tipward of it within lambda (smoothstep
// falloff), all read as they were before. L[k] is the length of segment k (L[0] unused).
void smoothDisplacements(Vec3f* d, const float* lengths, uint64_t n, float lambda);

// Diagnostics of the early skip: whether it runs (on at start) and how many strand/surface
// pairs it dropped so far.
void setCollideFieldCull(bool on);
bool collideFieldCull();
uint64_t collideFieldSkips();
void addCollideFieldSkips(uint64_t count);

} // namespace velloran
