/*
 * Sorts each list of array sizes so that equal sizes sit together, then asks the matching pool
 * once per distinct size, all on one separate thread.
 */
#include "strands/detail/keepSparesInBackground.h"

#include "strands/Vec3f.h"
#include "strands/detail/ArrayPool.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace velloran::detail {

namespace {

template <class T>
void keepListedSpares(ArrayPool<T>& pool, std::vector<std::size_t> counts) {
    std::sort(counts.begin(), counts.end());
    for (auto first = counts.begin(); first != counts.end();) {
        // Sizes 8, 3, 8 sort to 3, 8, 8, so the calls are keepSpares(3, 1) and keepSpares(8, 2).
        const auto last = std::upper_bound(first, counts.end(), *first);
        pool.keepSpares(*first, static_cast<std::size_t>(last - first));
        first = last;
    }
}

} // namespace

std::future<void> keepSparesInBackground(SpareCounts counts) {
    if (counts.points.empty() && counts.widths.empty())
        return {};
    try {
        // The destructor of a future from std::async waits for its task, so a caller that drops
        // the result blocks until both lists are done.
        return std::async(std::launch::async, [counts = std::move(counts)] {
            keepListedSpares(ArrayPool<Vec3f>::instance(), counts.points);
            keepListedSpares(ArrayPool<float>::instance(), counts.widths);
        });
    } catch (const std::system_error&) {
        // Without a thread the pass faults its copies in itself, as it would without spares.
        return {};
    }
}

} // namespace velloran::detail
