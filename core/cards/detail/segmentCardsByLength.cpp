/*
 * Gives each card rows in proportion to its spine's length and rebuilds them. All lengths are
 * measured first, because the reference is a percentile over the whole set.
 */
#include "cards/detail/segmentCardsByLength.h"

#include "cards/CardRows.h"
#include "cards/CardsSettings.h"
#include "cards/detail/nanLastOrder.h"
#include "strands/Polyline.h"

#include <algorithm>
#include <cmath>

namespace velloran::detail {

void segmentCardsByLength(std::vector<CardMesh::Card>& cards, const CardsSettings& settings) {
    if (!settings.segmentsByLength || cards.empty())
        return;
    const std::size_t n = cards.size();
    std::vector<float> lengths(n);
    for (std::size_t c = 0; c < n; ++c)
        lengths[c] = polylineLength(cards[c].spinePoints.data(), cards[c].spinePoints.size());
    std::vector<float> sorted = lengths;
    // A rank counted from 0: 40 cards give 38, a single card gives 0.
    const std::size_t at = std::min(n * 95 / 100, n - 1);
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(at), sorted.end(),
                     NanLastLess{});
    // The comparison is false for NaN too, so the division below always has a positive reference.
    const float reference = sorted[at] > 1e-9f ? sorted[at] : 1e-9f;
    const int most = std::max(1, settings.segments);
    const int least = std::min(most, std::max(1, settings.minSegments));
    for (std::size_t c = 0; c < n; ++c) {
        // With 8 segments, a spine half as long as the reference gets q = 4 and so 5 rows.
        const float q = static_cast<float>(most) * lengths[c] / reference;
        // The bounds are whole, so clamping before rounding gives the same count.
        const float clamped =
            std::isnan(q) ? static_cast<float>(most)
                          : std::clamp(q, static_cast<float>(least), static_cast<float>(most));
        cards[c].rows = static_cast<int32_t>(std::llround(clamped)) + 1;
        resampleRows(cards[c]);
    }
}

} // namespace velloran::detail
