/*
 * Spreads arrow samples over the view's working grid and merges them into what the view knows of
 * the hair's direction. accumulateArrows sums each arrow twice with Gaussian weights: as an
 * unsigned orientation and, for directed arrows, as a signed direction. mergeFlowArrows blends the
 * first into a copy of the field and turns the second into arrowDirections. The second part also
 * runs when the view has no field of matching size.
 */
#include "reference/mergeFlowArrows.h"

#include "reference/PreparedView.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace velloran {

namespace {

// The four accumulation grids of the arrows over the working grid.
struct ArrowGrids {
    std::vector<float> tensor;   // 2 per pixel: doubled-angle sum
    std::vector<float> weight;   // its weight
    std::vector<float> directed; // 2 per pixel: signed direction sum
    std::vector<float> directedWeight;
};

ArrowGrids accumulateArrows(const std::vector<FlowArrowSample>& samples, int width, int height,
                            float spread, float tensorSpread) {
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The initialisers are matched by position, so they must follow the order of the members.
    ArrowGrids grids{std::vector<float>(2 * pixels, 0.0f), std::vector<float>(pixels, 0.0f),
                     std::vector<float>(2 * pixels, 0.0f), std::vector<float>(pixels, 0.0f)};
    const float spread2 = spread * spread, tensorSpread2 = tensorSpread * tensorSpread;
    const int r = static_cast<int>(std::ceil(2.5f * spread));
    for (const FlowArrowSample& s : samples) {
        // The window around the arrow is clipped to the grid, so arrows near or beyond the border
        // add only to pixels that exist.
        const int xc = static_cast<int>(s.x), yc = static_cast<int>(s.y);
        for (int i = std::max(0, yc - r); i <= std::min(yc + r, height - 1); ++i)
            for (int j = std::max(0, xc - r); j <= std::min(xc + r, width - 1); ++j) {
                const float ox = static_cast<float>(j) + 0.5f - s.x;
                const float oy = static_cast<float>(i) + 0.5f - s.y;
                const float q = (ox * ox + oy * oy) / 2.0f;
                const float m = std::exp(-q / spread2);
                // The negation also skips a NaN weight, which a spread of 0 gives at zero offset.
                // The test governs the tensor as well, so an arrow's orientation ends at this
                // window however large tensorSpread is.
                if (!(m >= 0.001f))
                    continue;
                const float e = std::exp(-q / tensorSpread2);
                const std::size_t p =
                    static_cast<std::size_t>(i) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(j);
                // Doubling the angle makes opposite arrows agree: (1, 0) and (-1, 0) both add (1,
                // 0) here, while in the signed sum below they cancel.
                grids.tensor[2 * p] += e * (s.dx * s.dx - s.dy * s.dy);
                grids.tensor[2 * p + 1] += e * 2.0f * s.dx * s.dy;
                grids.weight[p] += e;
                if (s.directed) {
                    grids.directed[2 * p] += m * s.dx;
                    grids.directed[2 * p + 1] += m * s.dy;
                    grids.directedWeight[p] += m;
                }
            }
    }
    return grids;
}

} // namespace

void mergeFlowArrows(PreparedView& view, const std::vector<FlowArrowSample>& samples, float spread,
                     float tensorSpread) {
    if (samples.empty())
        return;
    const int width = view.width, height = view.height;
    const ArrowGrids grids = accumulateArrows(samples, width, height, spread, tensorSpread);
    const std::size_t pixels = grids.weight.size();
    if (view.field && view.field->width == width && view.field->height == height) {
        // A copy: the caller or other views may share the old field.
        auto merged = std::make_shared<OrientationField>(*view.field);
        for (std::size_t p = 0; p < pixels; ++p) {
            const float tx = grids.tensor[2 * p], ty = grids.tensor[2 * p + 1];
            const float t = std::sqrt(tx * tx + ty * ty);
            // The sum also vanishes where orientations conflict, as (1, 0) and (0, 1) do at equal
            // weight. The field is then kept and the division by t avoided.
            if (grids.weight[p] <= 1e-6f || t <= 1e-6f)
                continue;
            // With tensorSpread 6, a weight of 3 gives f = 0.5, an even mix of arrow and field.
            // The mix is not renormalised, so the vector gets shorter where the two disagree.
            const float f = std::min(grids.weight[p] / std::max(tensorSpread, 1.0f), 1.0f);
            merged->vectors[2 * p] = f * tx / t + (1.0f - f) * merged->vectors[2 * p];
            merged->vectors[2 * p + 1] = f * ty / t + (1.0f - f) * merged->vectors[2 * p + 1];
        }
        view.field = std::move(merged);
    }
    view.arrowDirections.assign(3 * pixels, 0.0f);
    for (std::size_t p = 0; p < pixels; ++p) {
        const float dx = grids.directed[2 * p], dy = grids.directed[2 * p + 1];
        const float d = std::sqrt(dx * dx + dy * dy);
        // Pixels without directed arrows, or where these cancel, keep all three values at 0.
        if (d <= 1e-6f)
            continue;
        const float wd = grids.directedWeight[p];
        view.arrowDirections[3 * p] = dx / d;
        view.arrowDirections[3 * p + 1] = dy / d;
        // Coverage times agreement. With spread 8, wd = 4 and d = 2, both factors are 0.5 and the
        // strength is 0.25. Parallel unit arrows have d equal to wd and so full agreement.
        view.arrowDirections[3 * p + 2] =
            std::min(wd / std::max(spread, 1.0f), 1.0f) * std::min(d / std::max(wd, 1e-6f), 1.0f);
    }
}

} // namespace velloran
