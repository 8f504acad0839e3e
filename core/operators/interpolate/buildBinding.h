#pragma once

#include "operators/interpolate/InterpolateBindSettings.h"
#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

struct Binding;
struct RegionSource;
struct RegionSplit;
class SurfaceGraph;

// What a binding is made from: the strand roots (position and state: 0 no points, 1 outside the
// preview subset, 2 active) and the usable guides' rest-pose roots.
struct BindingInputs {
    std::shared_ptr<const std::vector<Vec3f>> rootPositions;
    std::shared_ptr<const std::vector<uint8_t>> rootStates;
    std::vector<Vec3f> guideRoots;
    InterpolateBindSettings settings;
    uint64_t key = 0;
    // A binding made with the same key (same roots and settings) for other guide roots, or null.
    std::shared_ptr<const Binding> previous;
    // With the scalp's surface graph: the roots' and guides' locations on the scalp, from which
    // surface distances and twists are measured. Without one, only straight distances.
    std::shared_ptr<const SurfaceGraph> surfaceGraph;
    std::shared_ptr<const std::vector<StrandRoot>> rootLocations;
    std::vector<StrandRoot> guideLocations;
    // With a regionMap: the paint under the roots and the regions it splits the guides into.
    std::shared_ptr<const RegionSource> regionSource;
    std::shared_ptr<const RegionSplit> regionSplit;
};

// Binds every root with points to its nearest guides within its region (all guides for a root
// in no region) and the parts: up to `candidates` guides each, weighed by each guide's reach,
// along the surface where followSurface asks for it, and faded toward the nearest guides at the
// edge of every reach; in chunks of 256 roots bound in parallel. With a previous binding of as
// many guides and the same regions, of which at most half moved or changed reach or front, the
// chunks and roots no change can reach are taken over (chunks shared) instead of bound again.
// The result does not depend on the thread count and equals a fresh binding bit for bit.
std::shared_ptr<const Binding> buildBinding(const BindingInputs& inputs);

} // namespace velloran
