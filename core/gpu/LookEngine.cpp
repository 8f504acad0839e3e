/*
 * Holds the engine's default answers for backends that do not override them, and the shared logic
 * for kernel readiness and timings. timings converts the last run's timestamps to milliseconds per
 * category, adds those of the sibling engines and keeps the result while timingsPending is false.
 */
#include "gpu/LookEngine.h"

#include "gpu/KernelNames.h"
#include "gpu/neededKernels.h"

#include <algorithm>

namespace velloran::gpu {

LookEngine::~LookEngine() = default;

bool LookEngine::usable() { return true; }

bool LookEngine::kernelsRestored() const { return false; }

bool LookEngine::kernelReady(int, bool) { return true; }

void LookEngine::dispatchRepeated(int kernel, uint64_t firstBlock, const LookBindings& bindings,
                                  uint32_t groupsX, uint32_t groupsY, uint64_t count) {
    // With firstBlock 6 and a count of 3 the blocks are 6, 7 and 6.
    for (uint64_t i = 0; i < count; ++i)
        dispatch(kernel, firstBlock + (i & 1u), bindings, groupsX, groupsY);
}

void LookEngine::setMaxGroups(uint64_t n) { maxGroups = std::clamp<uint64_t>(n, 1, 65535); }

bool LookEngine::kernelsReady(const LookPlan& plan, std::string* message) {
    const uint64_t needed = neededKernels(plan);
    uint64_t pending = 0;
    for (int k = 0; k < kernelCount; ++k) {
        // Asks without waiting and does not stop at the first unfinished kernel, so the message
        // can name all of them.
        if ((needed >> k) & 1u && !kernelReady(k, false))
            pending |= uint64_t{1} << k;
    }
    if (pending == 0)
        return true;
    if (message)
        *message = "the GPU's kernels are compiling (" + kernelList(pending) + ")";
    return false;
}

LookTimings LookEngine::timings(bool wait) {
    if (!timingsPending)
        return lastTimings;
    std::vector<uint64_t> ticks;
    double frequency = 0.0;
    // timingsPending stays set here, so a later call tries the read again.
    if (!readTimings(wait, ticks, frequency))
        return LookTimings{};
    timingsPending = false;
    if (!(frequency > 0.0) || timestampCount == 0 || ticks.size() < timestampCount) {
        lastTimings = LookTimings{};
        return lastTimings;
    }
    const auto ms = [&](uint64_t start, uint64_t end) {
        return static_cast<double>(ticks[end] - ticks[start]) * 1000.0 / frequency;
    };
    LookTimings t;
    t.valid = true;
    for (const TimingEntry& entry : timingEntries) {
        double* member = timingOf(t, entry.category);
        // Adds instead of assigning, because several intervals may share a category.
        if (member && entry.start < ticks.size() && entry.end < ticks.size())
            *member += ms(entry.start, entry.end);
    }
    t.total = ms(0, timestampCount - 1);
    for (const std::unique_ptr<LookEngine>& sibling : nodeSiblings) {
        if (!sibling)
            continue;
        LookTimings s = sibling->timings(wait);
        if (!s.valid)
            continue;
        for (int category = -5; category <= 26; ++category) {
            double* from = timingOf(s, category);
            // A sibling's line and point texture times are left out of their categories but still
            // count in its total, which is added below.
            if (from && category != -1 && category != -4)
                *timingOf(t, category) += *from;
        }
        t.total += s.total;
    }
    lastTimings = t;
    return t;
}

} // namespace velloran::gpu
