#pragma once

#include "brush/TouchedSet.h"
#include "brush/brushWeights.h"
#include "brush/flowDab.h"
#include "brush/guideDab.h"
#include "brush/partDab.h"

#include <cstdint>

namespace velloran {

class GuideHierarchy;
class ScalpMesh;
struct FlowSet;
struct PartSet;
struct GuideDabCache;

// A dab, then under the brush's symmetry its twin at the mirrored centre with the mirrored
// step, skipping whatever the first changed, so nothing is changed twice. Across a plane the
// twin sees the callbacks mirrored; through the scalp's topology it is a plain sphere dab. A
// topology request without a usable scalp runs one dab. Returns both counts summed.
int64_t symmetricGuideDab(GuideHierarchy& guides, const ScalpMesh& scalp, const BrushParams& brush,
                          const GuideDabInput& dab, GuideDabCache* cache, TouchedSet* touched);
int64_t symmetricFlowDab(FlowSet& flow, const ScalpMesh& scalp, const BrushParams& brush,
                         const Vec3f& centre, const Vec3f& step, const BrushWeightCallback& weight,
                         FlowTouched* touched);
int64_t symmetricPartDab(PartSet& parts, const ScalpMesh& scalp, const BrushParams& brush,
                         const Vec3f& centre, const Vec3f& step, const BrushWeightCallback& weight,
                         PartTouched* touched);

} // namespace velloran
