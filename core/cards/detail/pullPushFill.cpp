/*
 * Builds a pyramid of ever smaller averages down to a single texel, then walks back up to full
 * size and fills each uncovered texel from its parent. The caller's arrays are moved into the
 * finest level and moved back at the end, so covered texels keep their colour and weight.
 */
#include "cards/detail/pullPushFill.h"

#include <algorithm>

namespace velloran::detail {
namespace {

struct Level {
    int32_t size = 0;
    std::vector<float> color;
    std::vector<float> weight;
};

Level halved(const Level& fine) {
    Level coarse;
    // Rounded up so that the last row and column of an odd size still have a parent: 5 becomes 3.
    coarse.size = (fine.size + 1) / 2;
    const auto n = static_cast<std::size_t>(coarse.size);
    coarse.color.assign(n * n * 3, 0.0f);
    coarse.weight.assign(n * n, 0.0f);
    const auto fineSize = static_cast<std::size_t>(fine.size);
    for (std::size_t row = 0; row < fineSize; ++row)
        for (std::size_t column = 0; column < fineSize; ++column) {
            const std::size_t from = row * fineSize + column;
            // Weights 3 and 0.5 with values 0.9 and 0.3 average to (0.9 + 0.15) / 1.5 = 0.7.
            // Negative and NaN weights count as uncovered.
            const float e = std::min(fine.weight[from], 1.0f);
            if (!(e > 0.0f))
                continue;
            const std::size_t to = (row / 2) * n + column / 2;
            for (std::size_t c = 0; c < 3; ++c)
                coarse.color[to * 3 + c] += e * fine.color[from * 3 + c];
            coarse.weight[to] += e;
        }
    for (std::size_t t = 0; t < n * n; ++t)
        if (coarse.weight[t] > 0.0f)
            for (std::size_t c = 0; c < 3; ++c)
                coarse.color[t * 3 + c] /= coarse.weight[t];
    return coarse;
}

void pushDown(const Level& coarse, std::vector<float>& color, std::vector<float>& weight,
              int32_t size) {
    const auto n = static_cast<std::size_t>(size);
    const auto coarseSize = static_cast<std::size_t>(coarse.size);
    for (std::size_t row = 0; row < n; ++row)
        for (std::size_t column = 0; column < n; ++column) {
            const std::size_t t = row * n + column;
            const std::size_t parent = (row / 2) * coarseSize + column / 2;
            // A parent has no weight here only if the whole image is uncovered, which then stays
            // as it was.
            if (weight[t] > 0.0f || !(coarse.weight[parent] > 0.0f))
                continue;
            for (std::size_t c = 0; c < 3; ++c)
                color[t * 3 + c] = coarse.color[parent * 3 + c];
            // Above 0 so that the next finer level accepts this texel as a parent.
            weight[t] = 1e-6f;
        }
}

} // namespace

void pullPushFill(std::vector<float>& color, std::vector<float>& weight, int32_t size) {
    std::vector<Level> levels;
    levels.push_back({size, std::move(color), std::move(weight)});
    while (levels.back().size > 1)
        levels.push_back(halved(levels.back()));
    // Goes from coarse to fine, since each level must be filled before its children read it; a
    // size of 1 or less skips the loop.
    for (std::size_t k = levels.size() - 1; k-- > 0;)
        pushDown(levels[k + 1], levels[k].color, levels[k].weight, levels[k].size);
    color = std::move(levels.front().color);
    weight = std::move(levels.front().weight);
}

} // namespace velloran::detail
