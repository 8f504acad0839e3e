#pragma once

#include "guides/TubeSpec.h"
#include "mesh/SurfacePoint.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velloran {

class GuideHierarchy;
class ScalpMesh;
struct HierarchyGuide;

// A guide near a new root and its root's squared distance to it.
struct GuideNeighbour {
    const HierarchyGuide* guide = nullptr;
    float distance2 = 0.0f;
};

// Up to three guides of 2 or more points of the groups, nearest root first (ties: smaller id).
std::vector<GuideNeighbour> nearestGuides(const GuideHierarchy& guides,
                                          const std::vector<uint32_t>& groups,
                                          const SurfacePoint& at);

// The group when it has a guide of 2 or more points, else the other groups of its level that
// have one, in the order of their first such guide.
std::vector<uint32_t> matchGroups(const GuideHierarchy& guides, uint32_t group);

// The neighbours' shapes turned onto the target normal and blended by inverse squared
// distance, as segments + 1 offsets from the root with their weighted mean length; empty
// without neighbours.
std::vector<Vec3f> blendedShape(const GuideHierarchy& guides, const std::vector<uint32_t>& groups,
                                const ScalpMesh& scalp, const SurfacePoint& at, int32_t segments);

// The neighbours' inherited attributes averaged by inverse squared distance, each name over the
// neighbours carrying it.
std::map<std::string, float> blendedAttributes(const GuideHierarchy& guides,
                                               const std::vector<uint32_t>& groups,
                                               const SurfacePoint& at);

struct MatchedShape {
    std::vector<Vec3f> offsets;
    std::map<std::string, float> attributes;
};

// The blended shape at the neighbours' weighted mean point count, and their attributes; both
// empty without neighbours.
MatchedShape matchedShape(const GuideHierarchy& guides, const std::vector<uint32_t>& groups,
                          const ScalpMesh& scalp, const SurfacePoint& at);

// The two nearest neighbours' tubes averaged by inverse distance over the point count, with the
// fallback's shape; the fallback itself without neighbours.
TubeSpec blendedTube(const GuideHierarchy& guides, const std::vector<uint32_t>& groups,
                     const SurfacePoint& at, std::size_t pointCount, const TubeSpec& fallback);

} // namespace velloran
