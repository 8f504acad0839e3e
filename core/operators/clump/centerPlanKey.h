#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;
struct PlanSettings;

// The strands' part of a centre plan's key: per block of 4096 strands, a hash of each strand's
// id, root location, point count, first point and whether it takes part in previews. Blocks
// are hashed in parallel; the same at any thread count.
std::vector<uint64_t> strandKeyBlocks(const StrandSet& strands);

// The key a centre plan is cached under: the scalp's content, the settings, the weight's
// constant, the seed, the groom scale when it is not 1, the strand count and the strands'
// blocks.
uint64_t centerPlanKey(const std::vector<uint64_t>& blocks, uint64_t strandCount,
                       const ScalpMesh* scalp, const PlanSettings& settings, float weightConstant,
                       uint64_t seed, double groomScale);

} // namespace velloran
