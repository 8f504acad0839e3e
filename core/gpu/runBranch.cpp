/*
 * Runs a branch of a node on a sibling engine and lets this engine borrow the sibling's result
 * buffers instead of copying them. The siblings are kept by node index and used again by later
 * runs, and each takes over this engine's points mode and group limit before it runs.
 */
#include "gpu/LookCentersRun.h"
#include "gpu/LookEngine.h"
#include "gpu/LookSlots.h"
#include "gpu/detail/failPreview.h"
#include "strands/StrandSet.h"

#include <stdexcept>

namespace velloran::gpu {

namespace {} // namespace

LookEngine& LookEngine::runBranch(std::size_t nodeIndex, const LookCentersRun& branch) {
    if (!branch.strands)
        detail::failPreview("a branch run on a sibling has no strands");
    if (nodeSiblings.size() <= nodeIndex)
        nodeSiblings.resize(nodeIndex + 1);
    std::unique_ptr<LookEngine>& sibling = nodeSiblings[nodeIndex];
    if (!sibling)
        sibling = createSibling();
    sibling->setPointsMode(pointsMode);
    sibling->setMaxGroups(maxGroups);
    sibling->uploadStrands(branch.strands, branch.scalp, nullptr);
    sibling->run(branch.plan, false, LookTargets{});
    return *sibling;
}

void LookEngine::borrowMergeBranch(std::size_t nodeIndex, uint64_t inputCount,
                                   const LookCentersRun& branch) {
    LookEngine& sibling = runBranch(nodeIndex, branch);
    const int node = static_cast<int>(nodeIndex);
    // With 1000 strands of which 600 come from the first input, the sibling must hold the other
    // 400 and exactly their points. The first test guards the unsigned subtraction and the offset
    // lookup after it.
    if (inputCount > strandCount || sibling.strandCount != strandCount - inputCount ||
        sibling.pointCount != pointCount - strands->offsets.get()[inputCount])
        detail::failPreview("a Merge's input b's run is for other strands");
    borrowBuffer(slot::nodeBuffer(node, 0), &sibling, sibling.resultSlot);
    if (sibling.lastRunMadeWidths)
        borrowBuffer(slot::nodeBuffer(node, 1), &sibling, slot::madeWidths);
}

void LookEngine::borrowCentresBranch(std::size_t nodeIndex, const LookCentersRun& branch) {
    LookEngine& sibling = runBranch(nodeIndex, branch);
    const int node = static_cast<int>(nodeIndex);
    borrowBuffer(slot::nodeBuffer(node, 6), &sibling, sibling.resultSlot);
    borrowBuffer(slot::nodeBuffer(node, 7), &sibling, slot::offsets);
}

} // namespace velloran::gpu
