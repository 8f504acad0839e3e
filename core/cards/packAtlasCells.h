#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace velloran {

// The texture size of one card: across (width) and along (length), in scene units.
struct CellSize {
    float width = 0.0f;
    float length = 0.0f;
};

// A rectangle of the atlas: uMin, vMin, uMax, vMax in [0, 1].
using AtlasCell = std::array<float, 4>;

// One cell per size, in the same order, packed on a skyline at the largest common scale (by
// doubling, then 48 halvings) with a gap of `margin` to every edge and neighbour; longest first,
// the lower index first among equal lengths. Sizes below 1e-6, NaN or infinite count as 1e-6.
// When nothing fits at any scale the cells form a ceil(sqrt(n)) grid without margins.
std::vector<AtlasCell> packAtlasCells(const std::vector<CellSize>& sizes, float margin);

// Whether every size of `order`, scaled, finds a place on the skyline; with `write` its cell
// is stored in cells (one slot per size). Comparisons in float with a tolerance of 1e-7.
bool fitsAtScale(const std::vector<uint32_t>& order, const std::vector<CellSize>& sizes,
                 float margin, float scale, bool write, std::vector<AtlasCell>& cells);

} // namespace velloran
