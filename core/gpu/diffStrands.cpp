/*
 * Finds the strands whose points changed between two strand sets, trying the cheap answers first:
 * a differing layout, then a shared point array, and only then a parallel comparison of every
 * strand's bytes.
 */
#include "gpu/diffStrands.h"

#include "gpu/detail/strandGrain.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <cstring>

namespace velloran::gpu {

namespace {

using detail::strandGrain;

// The counts come first so that unequal sizes end the test before the arrays are compared by
// content.
bool sameLayout(const StrandSet& before, const StrandSet& after) {
    return before.strandCount() == after.strandCount() &&
           before.pointCount() == after.pointCount() && before.ids.get() == after.ids.get() &&
           before.offsets.get() == after.offsets.get() && before.roots.get() == after.roots.get();
}

} // namespace

StrandChanges diffStrands(const StrandSet& before, const StrandSet& after) {
    // A default StrandChanges stands for all strands and an empty list for none, so the two early
    // returns are not interchangeable.
    if (!sameLayout(before, after))
        return StrandChanges();
    if (&before.points.get() == &after.points.get())
        return StrandChanges(std::vector<uint32_t>());
    const std::vector<uint64_t>& offsets = after.offsets.get();
    const Vec3f* a = before.points.get().data();
    const Vec3f* b = after.points.get().data();
    const uint64_t strandCount = after.strandCount();
    // One byte per strand rather than vector<bool>, whose packed bits parallel tasks could not
    // write independently.
    std::vector<uint8_t> differs(strandCount, 0);
    parallelFor(
        0, strandCount,
        [&](std::size_t s) {
            // Offsets 3 and 7 compare the four points 3 to 6. The test is on bytes, so 0.0 and
            // -0.0 count as different.
            const uint64_t first = offsets[s];
            const uint64_t bytes = (offsets[s + 1] - first) * sizeof(Vec3f);
            differs[s] = bytes > 0 && std::memcmp(a + first, b + first, bytes) != 0;
        },
        strandGrain);
    std::vector<uint32_t> changed;
    for (uint64_t s = 0; s < strandCount; ++s) {
        if (differs[s])
            changed.push_back(static_cast<uint32_t>(s));
    }
    return StrandChanges(std::move(changed));
}

} // namespace velloran::gpu
