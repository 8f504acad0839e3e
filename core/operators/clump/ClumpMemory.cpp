/*
 * Keeps what a node's last clumping decided for later evaluations and for readers on other
 * threads. remember stores a whole result, follow points it at the set the graph kept, and
 * keyBlocksOf and planFor answer only for the very same StrandSet object. The sets are held
 * weakly, so a match also needs that set to be still alive.
 */
#include "operators/clump/ClumpMemory.h"

#include "operators/clump/ClumpPlan.h"

namespace velloran {

void ClumpMemory::fill(ClumpPlan& plan) const {
    plan.axes = axes;
    plan.normals = normals;
    plan.assignment = assignment;
    plan.guideIndices = guideIndices;
    plan.completeCenters = completeCenters;
    plan.axisStrands = axisStrands;
    plan.centerIds = centerIds;
    plan.anchors = anchors;
    plan.centerStrands = centerStrands;
}

ClumpMemory ClumpState::memory() const {
    std::lock_guard lock(mutex_);
    return memory_;
}

void ClumpState::remember(ClumpMemory memory) {
    std::lock_guard lock(mutex_);
    memory_ = std::move(memory);
}

void ClumpState::follow(const std::shared_ptr<const StrandSet>& returned,
                        const std::shared_ptr<const StrandSet>& kept) {
    std::lock_guard lock(mutex_);
    // An expired output locks to null, so without the first test a null `returned` would match it.
    if (returned && memory_.output.lock() == returned) {
        memory_.output = kept;
        memory_.keyBlocks.clear();
    }
}

void ClumpState::adopt(const ClumpState& other) {
    if (&other == this)
        return;
    // Copied before this state's own lock is taken, so two states adopting from each other at once
    // cannot deadlock.
    ClumpMemory adopted = other.memory();
    {
        std::lock_guard lock(mutex_);
        if (!memory_.assignment)
            memory_ = std::move(adopted);
    }
    plans.adoptIfEmpty(other.plans.entries());
}

std::vector<uint64_t> ClumpState::keyBlocksOf(const std::shared_ptr<const StrandSet>& input) const {
    std::lock_guard lock(mutex_);
    if (!input || memory_.input.lock() != input)
        return {};
    return memory_.keyBlocks;
}

bool ClumpState::planFor(const std::shared_ptr<const StrandSet>& strands, ClumpPlan& plan) const {
    std::lock_guard lock(mutex_);
    const std::shared_ptr<const StrandSet> output = memory_.output.lock();
    if (!output || output != strands || !memory_.assignment)
        return false;
    memory_.fill(plan);
    return true;
}

} // namespace velloran
