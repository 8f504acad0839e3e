#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace velloran {

class ScalpMesh;
class SimCache;
struct GuideSet;

// Guides published to the graph under a simulation's input name, with the stamp they carry.
using SimulatedGuides = std::pair<std::shared_ptr<const GuideSet>, uint64_t>;

// The guides a cache holds at frame + fraction, blended towards the next frame when it holds that
// one too; null when it lacks the frame.
SimulatedGuides cachedSimulationGuides(const SimCache& cache, int32_t frame, double fraction);

// Guides simulated on the scalp as it stands, carried back onto the rest scalp that a following
// groom's graph evaluates on; their stamp tells the scalp too.
SimulatedGuides followedAlongScalp(SimulatedGuides simulated, const ScalpMesh& scalp,
                                   const ScalpMesh& restScalp);

} // namespace velloran
