#pragma once

#include "gpu/GuideWalk.h"
#include "gpu/InterpolateUploads.h"
#include "gpu/LookNode.h"
#include "gpu/LookNodeInputs.h"
#include "strands/Vec3f.h"

#include <memory>
#include <vector>

namespace velloran {
class ScalpMesh;
class StrandSet;
} // namespace velloran

namespace velloran::gpu {
class LookEngine;
}

namespace velloran::gpu::test {

// What one Interpolate node gave on the GPU: every point, and with `influence` asked each
// strand's influence.
struct InterpolateResult {
    std::vector<Vec3f> points;
    std::vector<float> influence;
    WalkReport report;
};

// Runs planned node 0, an Interpolate, and its Clearance step on the engine as the engine's run
// records them: the strands uploaded (when they are not the engine's already), the strand data
// and ramps, the node's buffers through prepareInterpolateUploads, the node block and the
// Clearance block, one Interpolate dispatch over ceil(S / 4) groups (ceil(S / 2) past 32 guide
// samples) and one Clearance dispatch over ceil(S / 64) when the inputs keep clearance. The
// walk counts as done afterwards.
InterpolateResult dispatchInterpolate(LookEngine& engine, std::shared_ptr<const StrandSet> strands,
                                      const ScalpMesh* scalp, const LookNode& node,
                                      const LookNodeInputs& inputs, InterpolateUploads& uploads,
                                      bool influence = false);

// The same with the given points in the place of the Interpolate dispatch's result: the
// Clearance step alone, on what Interpolate would have made.
InterpolateResult dispatchClearance(LookEngine& engine, std::shared_ptr<const StrandSet> strands,
                                    const ScalpMesh* scalp, const LookNode& node,
                                    const LookNodeInputs& inputs, InterpolateUploads& uploads,
                                    const std::vector<Vec3f>& interpolated);

} // namespace velloran::gpu::test
