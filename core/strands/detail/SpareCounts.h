#pragma once

#include <cstddef>
#include <vector>

namespace velloran::detail {

// Element counts of large arrays that a coming pass will copy, one entry per array: a count
// listed three times asks for three spares.
struct SpareCounts {
    std::vector<std::size_t> points; // of Vec3f
    std::vector<std::size_t> widths; // of float
};

} // namespace velloran::detail
