/*
 * Scans the root states in parallel and raises one flag per region that holds a root with a
 * non-zero state, plus a separate flag for a state 2 root outside the regions. The workers share
 * only the atomic flags, which are copied into plain bytes once the loop is over.
 */
#include "operators/interpolate/markRegionRoots.h"

#include "strands/parallelFor.h"

#include <atomic>

namespace velloran {

RegionPresence markRegionRoots(std::span<const uint8_t> rootStates,
                               std::span<const int32_t> rootRegion, std::size_t regionCount) {
    std::vector<std::atomic<uint8_t>> flags(regionCount + 1);
    std::atomic<uint8_t> outsideActive{0};
    // Flags only ever rise from 0 to 1, so relaxed loads and stores are enough; reading first
    // keeps the cache line shared.
    const auto raise = [](std::atomic<uint8_t>& flag) {
        if (flag.load(std::memory_order_relaxed) == 0)
            flag.store(1, std::memory_order_relaxed);
    };
    parallelFor(
        0, rootStates.size(),
        [&](std::size_t i) {
            if (rootStates[i] == 0)
                return;
            const int32_t region = rootRegion.empty() ? -1 : rootRegion[i];
            // Negative and out-of-range indices both land in slot 0: with 3 regions, index 2
            // raises flag 3, while -1 and 7 raise flag 0.
            const std::size_t r =
                region >= 0 && std::size_t(region) < regionCount ? std::size_t(region) + 1 : 0;
            raise(flags[r]);
            if (r == 0 && rootStates[i] == 2)
                raise(outsideActive);
        },
        4096);
    RegionPresence presence;
    presence.holdsRoots.resize(flags.size());
    for (std::size_t r = 0; r < flags.size(); ++r)
        presence.holdsRoots[r] = flags[r].load(std::memory_order_relaxed);
    presence.outsideActive = outsideActive.load(std::memory_order_relaxed) != 0;
    return presence;
}

} // namespace velloran
