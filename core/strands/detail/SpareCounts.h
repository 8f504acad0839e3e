#pragma once

#include <cstddef>
#include <vector>

namespace velloran::detail {

// Element counts of large arrays that a coming pass will copy.
struct SpareCounts {
    std::vector<std::size_t> points; // of Vec3f
    std::vector<std::size_t> widths; // of float
};

} // namespace velloran::detail
