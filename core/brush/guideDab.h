#pragma once

#include "brush/TouchedSet.h"
#include "brush/brushWeights.h"
#include "strands/Vec3f.h"

#include <cstdint>

namespace velloran {

class GuideHierarchy;
class ScalpMesh;
struct BrushParams;
struct GuideDabCache;

// Where one dab of a shaping brush is and what may narrow it.
struct GuideDabInput {
    Vec3f centre;
    Vec3f step;                  // the stroke's displacement for this dab
    BrushWeightCallback weight;  // empty: the brush falloff around the centre
    BrushReachCallback reach;    // used only with a weight callback
    bool parallelWeight = false; // the weight callback is safe on several threads
};

// Where a dab records what it did; each set may be null.
struct GuideDabSets {
    TouchedSet* touched = nullptr;
    const TouchedSet* skip = nullptr; // guides left alone
    TouchedSet* record = nullptr;
};

// One dab over the brush's target guides in reach: shaped (in parallel from 32 candidates)
// and written back in target order, erased guides removed with their children. Returns the
// number of guides erased, reshaped, re-tubed or painted, each added to touched and record.
// The cache (may be null) holds the targets and their boxes for the stroke. Errors of the
// hierarchy's edits pass out unchanged.
int64_t guideDab(GuideHierarchy& guides, const ScalpMesh* scalp, const BrushParams& brush,
                 const GuideDabInput& dab, GuideDabCache* cache, const GuideDabSets& sets);

} // namespace velloran
