#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
struct GraphDocument;
}

namespace velloran::gpu {

class LookInputs;
struct LookCentersRun;
struct LookChain;
struct LookNode;
struct LookNodeInputs;
struct LoweringInputs;

// What a Clump step (or one Wet level) pulls its strands towards.
struct ClumpInputs {
    std::shared_ptr<const std::vector<uint32_t>> centerOfStrand;
    uint64_t centerCount = 0;
    // 32 points per center; null when the GPU takes the centers from strands of the run.
    std::shared_ptr<const std::vector<Vec3f>> centerCurves;
    // Per center the strand serving as it, only without centerCurves.
    std::shared_ptr<const std::vector<uint32_t>> chosenCenters;
    std::shared_ptr<const LookCentersRun> centersRun; // the branch making those strands
    std::shared_ptr<const std::vector<Vec3f>> centerNormals;
    // Four floats of seeded variation per center.
    std::shared_ptr<const std::vector<float>> variation;
    // Nine words per center: the neighbour count k <= 8, then k center indices.
    std::shared_ptr<const std::vector<uint32_t>> shareTable;
    float longest = 0.0f; // "pastTip" "extend" only
};

inline constexpr std::size_t shareRowWords = 9;

// Lowers step i, a Clump or a Wet level, into `out.clump` from the center choice its operator
// kept for its result. False with the reason when the centers cannot be had on the GPU.
bool lowerClump(LookInputs& cache, const GraphDocument& doc, const LookChain& chain, std::size_t i,
                const LookNode& node, LoweringInputs& lowering, LookNodeInputs& out,
                std::string& reason);

} // namespace velloran::gpu
