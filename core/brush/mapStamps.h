#pragma once

#include "brush/MapStampPlan.h"
#include "images/BrushFalloff.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran {

class ScalpMesh;

// One stamp of the plan at the centre: the dab's vertex or texel weights gathered once, then
// `passes` smooths or paints of the target. The texel weighting may call `weight` from pool
// threads when `concurrentWeights`. Returns the number of map elements changed over the passes;
// 0 for a target without values or texture, and for smoothing vertices without a topology.
// Throws std::invalid_argument "stampVertexMap: one value per scalp vertex and channel" for
// vertex values of another size.
int64_t stampMap(const MapPaintTarget& target, const ScalpMesh& scalp, const MapStampPlan& plan,
                 const Vec3f& centre, float radius, const BrushWeightCallback& weight,
                 bool concurrentWeights);

// stampMap at the centre, then at its mirror (through the scalp's topology or across the plan's
// plane) with the sphere weight of the plan's falloff when the mirror lies more than 1e-6 away.
int64_t stampBrush(const MapPaintTarget& target, const ScalpMesh& scalp, const MapStampPlan& plan,
                   const Vec3f& centre, float radius, const BrushWeightCallback& weight,
                   bool concurrentWeights);

// A scripted stroke: the points resampled to at most a quarter of the radius apart (the first
// kept), each stamped with stampBrush and the sphere weight. Returns the changes summed.
int64_t stampStroke(const MapPaintTarget& target, const ScalpMesh& scalp, const MapStampPlan& plan,
                    const std::vector<Vec3f>& points, float radius);

} // namespace velloran
