#pragma once

#include <cstdint>

namespace velloran {

class ScalpMesh;
class StrandSet;
struct PlanSettings;

// The key a centre plan is cached under: the scalp's content, the settings, the weight's
// constant, the seed, the groom scale when it is not 1, and per strand its id, root location,
// point count, first point and whether it takes part in previews. Hashed in blocks of 4096
// strands in parallel; the same at any thread count.
uint64_t centerPlanKey(const StrandSet& strands, const ScalpMesh* scalp,
                       const PlanSettings& settings, float weightConstant, uint64_t seed,
                       double groomScale);

} // namespace velloran
