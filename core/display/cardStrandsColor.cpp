/*
 * Sums the samples of all cards in double precision and divides once, so a card with more samples
 * weighs more in the mean.
 */
#include "display/cardStrandsColor.h"

#include "strands/CardMesh.h"

namespace velloran {

DisplayRgba cardStrandsColor(const CardMesh& cards, const DisplayRgba& fallback) {
    double sum[3] = {0.0, 0.0, 0.0};
    std::size_t samples = 0;
    for (const CardMesh::Card& card : cards.cards)
        for (const Vec3f& color : card.colorSamples) {
            sum[0] += color.x;
            sum[1] += color.y;
            sum[2] += color.z;
            ++samples;
        }
    // Without samples the division below would be 0 / 0, giving NaN colours.
    if (samples == 0)
        return fallback;
    const double n = static_cast<double>(samples);
    return {static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n),
            static_cast<float>(sum[2] / n), fallback[3]};
}

} // namespace velloran
