#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velloran::detail {

// The counts of the polygons lying wholly inside triangles [first, first + count), or an empty
// list when a polygon straddles an end of the range or the collected counts do not cover it.
inline std::vector<int32_t> polygonsInRange(std::span<const int32_t> polygons, std::size_t first,
                                            std::size_t count) {
    std::vector<int32_t> inside;
    const std::size_t end = first + count;
    std::size_t start = 0, covered = 0;
    for (const int32_t c : polygons) {
        const std::size_t stop = start + static_cast<std::size_t>(c);
        if (start >= first && stop <= end) {
            inside.push_back(c);
            covered += static_cast<std::size_t>(c);
        } else if (stop > first && start < end) {
            return {};
        }
        start = stop;
    }
    if (covered != count)
        return {};
    return inside;
}

} // namespace velloran::detail
