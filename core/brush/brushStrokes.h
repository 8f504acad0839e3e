#pragma once

#include "brush/brushWeights.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran {

class GuideHierarchy;
class ScalpMesh;
struct BrushParams;
struct FlowSet;
struct GuideDabCache;
struct PartSet;

// Single dabs, with the brush's symmetry, at a centre the caller chose (the live brush tool).
// Each returns what the dab and its twin changed: guides, pins plus sinks (removed ones for
// erase), or the summed part dab results.
int64_t brushGuides(GuideHierarchy& guides, const ScalpMesh& scalp, const BrushParams& brush,
                    const Vec3f& centre, const Vec3f& step, const BrushWeightCallback& weight,
                    const BrushReachCallback& reach, GuideDabCache* cache, bool parallelWeight);
int64_t brushGuides(GuideHierarchy& guides, const ScalpMesh& scalp, const BrushParams& brush,
                    const Vec3f& centre, const Vec3f& step, const BrushWeightCallback& weight);
int64_t brushFlow(FlowSet& flow, const ScalpMesh& scalp, const BrushParams& brush,
                  const Vec3f& centre, const Vec3f& step, const BrushWeightCallback& weight);
int64_t brushParts(PartSet& parts, const ScalpMesh& scalp, const BrushParams& brush,
                   const Vec3f& centre, const Vec3f& step, const BrushWeightCallback& weight);

// Whole strokes through world points, cut into sphere dabs by forEachStrokeDab. They return
// the distinct guides, pins plus sinks, or parts changed over the stroke; flow erase the
// number removed, part erase and cut the summed dab results (those modes record nothing).
int64_t strokeGuides(GuideHierarchy& guides, const ScalpMesh& scalp, const BrushParams& brush,
                     const std::vector<Vec3f>& points);
int64_t strokeFlow(FlowSet& flow, const ScalpMesh& scalp, const BrushParams& brush,
                   const std::vector<Vec3f>& points);
int64_t strokeParts(PartSet& parts, const ScalpMesh& scalp, const BrushParams& brush,
                    const std::vector<Vec3f>& points);

} // namespace velloran
