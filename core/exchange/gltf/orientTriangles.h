#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <span>
#include <vector>

namespace velloran {

// A copy of the triangle indices in which a triangle whose face normal points against the sum
// of its three vertex normals has its last two corners swapped, so every triangle is
// counter-clockwise seen from where its normals point. A zero product keeps the triangle; a
// trailing one or two indices, and a triangle with an index past the positions, stay as they are.
std::vector<uint32_t> orientTriangles(std::span<const uint32_t> indices,
                                      std::span<const Vec3f> positions,
                                      std::span<const Vec3f> normals);

} // namespace velloran
