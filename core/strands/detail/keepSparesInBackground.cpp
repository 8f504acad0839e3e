#include "strands/detail/keepSparesInBackground.h"

#include "strands/Vec3f.h"
#include "strands/detail/ArrayPool.h"

#include <system_error>
#include <utility>

namespace velloran::detail {

std::future<void> keepSparesInBackground(SpareCounts counts) {
    if (counts.points.empty() && counts.widths.empty())
        return {};
    try {
        return std::async(std::launch::async, [counts = std::move(counts)] {
            for (const std::size_t n : counts.points)
                ArrayPool<Vec3f>::instance().keepSpare(n);
            for (const std::size_t n : counts.widths)
                ArrayPool<float>::instance().keepSpare(n);
        });
    } catch (const std::system_error&) {
        // Without a thread the pass faults its copies in itself, as it would without spares.
        return {};
    }
}

} // namespace velloran::detail
