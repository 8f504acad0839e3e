#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace velloran {

// One tangent per position for normal mapping: unit xyz along increasing u, orthogonal to the
// unit normal, and w = -1 where the (u, v) frame is mirrored, else +1. UVs have v growing
// upward. Indices are read three at a time; a trailing one or two are ignored. Throws through
// gltfCheck "tangents need a normal and a UV per position" or "an index is out of range".
std::vector<std::array<float, 4>> computeTangents(std::span<const Vec3f> positions,
                                                  std::span<const Vec3f> normals,
                                                  std::span<const std::array<float, 2>> uvs,
                                                  std::span<const uint32_t> indices);

} // namespace velloran
