#pragma once

#include "strands/Vec3f.h"

#include <cstdint>

namespace velloran::detail {

// The two feature points nearest a position among the 27 cells around it.
struct VoronoiCell {
    float nearestDistance = 0.0f;
    float secondDistance = 0.0f;
    Vec3f nearestPoint;
    Vec3f secondPoint;
    // The integer lattice coordinates of the nearest point's cell.
    Vec3f nearestCell;
};

// Three values in [0, 1) fixed by the whole-number cell (x, y, z) and the seed.
Vec3f hashColor(float x, float y, float z, std::uint64_t seed);

// p moved by fbmScale times fractal vector noise; unchanged when fbmScale is not above 0.
Vec3f voronoiDistort(const Vec3f& p, float fbmScale, float octaves, float lacunarity, float gain);

// The nearest two feature points, each cell's point placed at its centre plus up to half a cell
// of hashed offset times the jitter (clamped to [0.001, 1]).
VoronoiCell voronoiSearch(const Vec3f& p, float jitter);

// Type 1 one value per cell, 2 the nearest distance, 3 the second, 4 their gap, 5 edges (1 far
// from cell borders, falling to 0 on them); any other type 0.
float voronoiValue(const VoronoiCell& cell, const Vec3f& p, float type);

} // namespace velloran::detail
