#pragma once

#include "guides/GuideTube.h"
#include "mesh/PointIndex.h"
#include "operators/PointGrid.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace velloran {

struct GuideSet;
class ScalpMesh;
struct SubdividedSurface;

// The tube cross-sections of shaped guides laid on the scalp at their roots.
struct GuideFootprints {
    float tubeMargin = 0.0f;
    std::vector<GuideTube> tubes;
    // Over the root centres of the tubes; absent while there are none.
    std::optional<PointGrid> grid;
    uint64_t hash = 0x7EBE;
};

// Which rest-pose positions lie near the guides' roots: within guideRadius of a plain guide's
// root, or on (or tubeMargin half-widths around) a shaped guide's footprint. Read-only once
// built; any number of threads may test positions at once.
struct GuideRestriction {
    std::vector<Vec3f> plainRoots;
    std::optional<PointIndex> plainIndex;
    float guideRadius = 0.0f;
    std::optional<GuideFootprints> footprints;
    // Everything the answers depend on, for placement keys.
    uint64_t guideHash = 0;

    bool restricts() const { return plainIndex.has_value() || footprints.has_value(); }
};

// The restriction by the guides with points (guides without points are ignored). `surface` is
// the scalp's SubdividedSurface, whose rest positions the roots are placed in.
GuideRestriction buildGuideRestriction(const GuideSet& guides, const SubdividedSurface& surface,
                                       const ScalpMesh& scalp, float guideRadius, float tubeMargin);

// Whether a root at the rest-pose position q is kept.
bool insideGuides(const GuideRestriction& restriction, const Vec3f& q);

} // namespace velloran
