#pragma once

#include "guides/ProfilePoint.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <span>

namespace velloran {

class PointGrid;
struct TubeFill;

// The best tube found for a root so far: its table position (-1 none), its depth inside or
// distance outside, and the root's place in its section.
struct TubeHit {
    int32_t tube = -1;
    float measure = 0.0f;
    ProfilePoint uv;
};

// The tube the root lies in (on the outline counts): the highest level, then the deepest, then
// the lowest table position. `grid` holds the root points of the tubes listed in `eligible`, in
// that order, with cells at least as large as any tube's reach. The caller presets hit to tube
// -1 and measure 0.
void findContainingTube(const PointGrid& grid, std::span<const uint32_t> eligible,
                        const TubeFill& fill, const Vec3f& root, TubeHit& hit);

// The nearest tube outline outside the root closer than softEdge (in half-widths), among tubes
// above floorLevel: the nearest, then the highest level, then the lowest table position. The
// caller presets hit to tube -1 and measure softEdge.
void findNearestTube(const PointGrid& grid, std::span<const uint32_t> eligible,
                     const TubeFill& fill, const Vec3f& root, int32_t floorLevel, float softEdge,
                     TubeHit& hit);

} // namespace velloran
