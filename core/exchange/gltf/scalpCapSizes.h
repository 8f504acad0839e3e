#pragma once

#include "mesh/ScalpMesh.h"

#include <cstdint>

namespace velloran {

// The scalp-cap texture's side: a requested size of 1 or more clamped to 16..16384, else the
// fallback when above 0, else 2048.
int32_t scalpTextureSize(int32_t requested, int32_t fallback);

// How far the cap lies above the scalp: 0.004 times the largest side of the points' bounding
// box; 0 without points.
float scalpCapOffset(const ScalpMesh& scalp);

} // namespace velloran
