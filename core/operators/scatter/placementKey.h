#pragma once

#include <cstdint>
#include <optional>

namespace velloran {

class ParamSet;
class ScalpMesh;
struct GuideSet;
struct SubdividedSurface;

// The cache key of a relaxed random placement: the placement surface's rest pose, what the
// "density" parameter holds and what its map reads, the seed, densityBound and the guides'
// hash. None (not cacheable) when a field is bound to "density" or it maps an expression.
std::optional<uint64_t> placementKey(const ParamSet& params, const ScalpMesh& placementSurface,
                                     const SubdividedSurface& surface, const GuideSet* guides,
                                     int64_t seed, double densityBound, uint64_t guideHash);

} // namespace velloran
