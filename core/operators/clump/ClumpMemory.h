#pragma once

#include "operators/clump/CenterPlanCache.h"
#include "operators/clump/ClumpCenters.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;
struct ClumpPlan;

// What a Clump node's last clumping decided; only ever replaced as a whole.
struct ClumpMemory {
    // Weak, so the memory never keeps an output alive.
    std::weak_ptr<const StrandSet> output;
    // The strands clumped, weak too: a full run on the very same set (a drag of the pull's
    // settings) finds its key blocks here.
    std::weak_ptr<const StrandSet> input;
    std::vector<Vec3f> anchors;
    std::vector<ClumpAxis> axes;
    std::vector<Vec3f> normals;
    std::shared_ptr<const std::vector<uint32_t>> assignment;
    std::shared_ptr<const std::vector<Vec3f>> rootPositions;
    // The scalp the root positions were read on, weak; onScalp tells an expired scalp from none.
    std::weak_ptr<const ScalpMesh> scalp;
    bool onScalp = false;
    // Of the part lines, the centres' sides of them and the regions.
    uint64_t key = 0;
    std::vector<uint64_t> guideIndices;
    std::vector<uint64_t> completeCenters;
    std::vector<uint32_t> axisStrands;
    std::vector<uint64_t> centerIds;
    std::vector<uint64_t> centerStrands;
    uint64_t regionHash = 0;
    std::vector<float> centerRegions;
    bool regionsFromStrands = false;
    // The key blocks of the strands clumped (a plan looked up by key), else empty; an
    // incremental run reuses them while its listed strands keep their roots.
    std::vector<uint64_t> keyBlocks;

    // The fields a ClumpPlan shares with the memory.
    void fill(ClumpPlan& plan) const;
};

// What a Clump node keeps between evaluations: its memory and its plan cache, each under its
// own lock, never both held at once.
class ClumpState {
public:
    // A copy of the memory, taken under its lock.
    ClumpMemory memory() const;
    void remember(ClumpMemory memory);
    // Points the memory at `kept` when it remembers `returned`; the kept value's roots may
    // differ from the clumped strands' in the last bit, so the key blocks are dropped.
    void follow(const std::shared_ptr<const StrandSet>& returned,
                const std::shared_ptr<const StrandSet>& kept);
    // Takes the other state's memory when this one has no assignment yet, and its plans when
    // this cache is empty.
    void adopt(const ClumpState& other);
    // The remembered key blocks when the memory clumped exactly these strands, else empty.
    std::vector<uint64_t> keyBlocksOf(const std::shared_ptr<const StrandSet>& input) const;
    // Fills the plan when the memory is of exactly these strands.
    bool planFor(const std::shared_ptr<const StrandSet>& strands, ClumpPlan& plan) const;

    CenterPlanCache plans;
    // Plans made rather than found in the cache.
    std::atomic<uint64_t> plansMade{0};

private:
    mutable std::mutex mutex_;
    ClumpMemory memory_;
};

} // namespace velloran
