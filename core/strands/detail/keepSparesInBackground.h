#pragma once

#include <cstddef>
#include <future>
#include <vector>

namespace velloran::detail {

// Element counts of large arrays that a coming pass will copy.
struct SpareCounts {
    std::vector<std::size_t> points; // of Vec3f
    std::vector<std::size_t> widths; // of float
};

// Makes the pooled spares of those counts that are not held yet, on a thread of its own, so
// that the pass copies into pages faulted in beforehand. The future is ready once they are
// held (or could not be made); it is not valid when there is nothing to make or no thread.
std::future<void> keepSparesInBackground(SpareCounts counts);

} // namespace velloran::detail
