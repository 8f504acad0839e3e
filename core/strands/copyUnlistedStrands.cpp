/*
 * Copies the per-point values of all strands except the listed ones, in parallel blocks that turn
 * each gap between listed strands into one memcpy. The list must be sorted ascending for the
 * binary search, and the two arrays must not overlap.
 */
#include "strands/copyUnlistedStrands.h"

#include "strands/Vec3f.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cstring>

namespace velloran {

template <class T>
void copyUnlistedStrands(const uint64_t* offsets, uint64_t strandCount,
                         const std::vector<uint32_t>& listed, const T* from, T* to) {
    // Blocks of strands, so that a long unlisted run is shared out like any other.
    constexpr uint64_t blockStrands = 4096;
    const uint64_t blocks = (strandCount + blockStrands - 1) / blockStrands;
    const auto copyRun = [&](uint64_t first, uint64_t last) {
        if (last > first)
            std::memcpy(to + offsets[first], from + offsets[first],
                        (offsets[last] - offsets[first]) * sizeof(T));
    };
    parallelFor(0, blocks, [&](std::size_t b) {
        const uint64_t first = b * blockStrands;
        const uint64_t last = std::min(strandCount, first + blockStrands);
        auto next = std::lower_bound(listed.begin(), listed.end(), first);
        uint64_t s = first;
        for (; next != listed.end() && *next < last; ++next) {
            // A repeated index lies behind s already. With strands 0 to 7 and 2, 2, 5 listed, the
            // runs are 0 to 1, 3 to 4 and 6 to 7.
            if (*next < s)
                continue;
            copyRun(s, *next);
            // Widened before adding, so the largest 32-bit index does not wrap to 0.
            s = uint64_t{*next} + 1;
        }
        copyRun(s, last);
    });
}

// The template body is visible only here, so another element type needs its own line.
template void copyUnlistedStrands<Vec3f>(const uint64_t*, uint64_t, const std::vector<uint32_t>&,
                                         const Vec3f*, Vec3f*);
template void copyUnlistedStrands<float>(const uint64_t*, uint64_t, const std::vector<uint32_t>&,
                                         const float*, float*);

} // namespace velloran
