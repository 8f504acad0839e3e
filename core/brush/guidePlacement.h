#pragma once

#include "guides/TubeSpec.h"
#include "mesh/SurfacePoint.h"

#include <cstdint>
#include <vector>

namespace velloran {

class GuideHierarchy;
class ScalpMesh;
struct GuidePlacement;

// A new guide at the scalp point: the neighbours' blended shape, tube and attributes when
// matching finds any, else standing along the normal with the placement's length and
// segments. Throws std::invalid_argument "placeGuide: not a point on the scalp".
uint64_t placeGuide(GuideHierarchy& guides, const ScalpMesh& scalp, const GuidePlacement& placement,
                    const SurfacePoint& at);

// Guides at the scalp points closest to the stroke points, none closer than the spacing to a
// root of the group (those placed in the stroke included). Returns their ids in stroke order;
// the first error ends the stroke, keeping what was placed.
std::vector<uint64_t> placeGuidesSpaced(GuideHierarchy& guides, const ScalpMesh& scalp,
                                        const GuidePlacement& placement,
                                        const std::vector<Vec3f>& points);

// One guide along the stroke, its root snapped onto the scalp, resampled to segments + 1
// points; matching supplies the tube and, in a root group, the attributes. Throws
// std::invalid_argument "drawGuide: draw a longer stroke" or "drawGuide: the stroke does not
// start on the scalp".
uint64_t drawGuide(GuideHierarchy& guides, const ScalpMesh& scalp, const GuidePlacement& placement,
                   const std::vector<Vec3f>& stroke);

// A primary guide in a root group, else a child of the parent group's guide nearest its root.
uint64_t addPlacedGuide(GuideHierarchy& guides, uint32_t group, std::vector<Vec3f> points,
                        const TubeSpec& tube);

// The guide of the group's parent group whose root is nearest the point (first on a tie).
// Throws std::invalid_argument "no parent guides to attach a child to in the parent group".
uint64_t nearestParentGuide(const GuideHierarchy& guides, uint32_t group, const Vec3f& point);

// The id of the placement's group ("primary" when unnamed), made as a root group when missing.
uint32_t placementGroupId(GuideHierarchy& guides, const GuidePlacement& placement);

// The placement's tube at the hierarchy's width scale, with its named shape (a built-in one, or
// the library's when it has that name).
TubeSpec placementTube(const GuideHierarchy& guides, const GuidePlacement& placement);

} // namespace velloran
