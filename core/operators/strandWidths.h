#pragma once

#include "strands/Vec3f.h"

#include <cstdint>

namespace velloran {

class RampTable;

// The Width node's per-strand factor in [1 - randomness, 1 + randomness), drawn from the strand
// id and the seed alone; 1 when randomness is not above 0.
float widthFactor(uint64_t id, uint64_t seed, float randomness);

// out[k] = the profile at point k's share of the strand's arc length (k / (n - 1) for a strand
// without length, 0 for a single point), times scale.
void writeProfileWidths(const Vec3f* points, uint64_t n, const RampTable& profile, float scale,
                        float* out);

} // namespace velloran
