#pragma once

#include "strands/parallelFor.h"

#include <cstdint>
#include <vector>

namespace velloran::detail {

// The texels t of a width x height image, ascending, for which keep(t) holds: rows are counted
// and filled in parallel (`grain` rows) and joined in row order, so the list is the same at any
// thread count.
template <class Keep>
std::vector<uint32_t> compactRows(int32_t width, int32_t height, std::size_t grain,
                                  const Keep& keep) {
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    // keep() runs once per texel: the fill pass reads the marks of the counting pass.
    std::vector<uint8_t> marks(w * h);
    std::vector<uint32_t> offsets(h + 1, 0);
    parallelFor(
        0, h,
        [&](std::size_t y) {
            uint32_t count = 0;
            for (std::size_t t = y * w; t < (y + 1) * w; ++t) {
                marks[t] = keep(t) ? 1 : 0;
                count += marks[t];
            }
            offsets[y + 1] = count;
        },
        grain);
    for (std::size_t y = 0; y < h; ++y)
        offsets[y + 1] += offsets[y];
    std::vector<uint32_t> texels(offsets[h]);
    parallelFor(
        0, h,
        [&](std::size_t y) {
            uint32_t at = offsets[y];
            for (std::size_t t = y * w; t < (y + 1) * w; ++t)
                if (marks[t])
                    texels[at++] = static_cast<uint32_t>(t);
        },
        grain);
    return texels;
}

// Calls visit(n) for the four neighbours (-1, 0), (1, 0), (0, -1), (0, 1) of texel t that lie
// inside a width x height image, in that order.
template <class Visit>
void forFourNeighbors(int32_t width, int32_t height, uint32_t t, const Visit& visit) {
    constexpr int32_t steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    const auto x = static_cast<int32_t>(t % static_cast<uint32_t>(width));
    const auto y = static_cast<int32_t>(t / static_cast<uint32_t>(width));
    for (const auto& s : steps) {
        const int32_t nx = x + s[0], ny = y + s[1];
        if (nx >= 0 && nx < width && ny >= 0 && ny < height)
            visit(static_cast<uint32_t>(ny * width + nx));
    }
}

// Float to an index in [0, size - 1]: clamped in float first, NaN as 0, so broken coordinates
// give a defined cell.
inline int64_t clampedIndex(float x, int64_t size) {
    if (!(x > 0.0f))
        return 0;
    const auto top = static_cast<float>(size - 1);
    return x >= top ? size - 1 : static_cast<int64_t>(x);
}

} // namespace velloran::detail
