/*
 * Averages the vectors with the hair mask as weight, then divides by the equally blurred mask.
 * Background pixels therefore neither contribute nor pull the average towards zero near the hair's
 * edge: where half the weight falls off the hair, the sum and the total shrink alike.
 */
#include "reference/smoothOrientationField.h"

#include "reference/detail/matteMask.h"
#include "reference/gaussianSum.h"

namespace velloran {

OrientationField smoothOrientationField(const OrientationField& field, const RefImage& matte,
                                        float sigma) {
    OrientationField smoothed = field;
    const std::size_t count =
        static_cast<std::size_t>(field.width) * static_cast<std::size_t>(field.height);
    if (count == 0)
        return smoothed;
    const std::vector<uint8_t> hair = detail::matteMask(matte, field.width, field.height);
    // Vectors are interleaved, two values per pixel, while the weights hold one.
    std::vector<float> weighted(2 * count), weights(count);
    for (std::size_t p = 0; p < count; ++p) {
        const float m = hair[p] ? 1.0f : 0.0f;
        weights[p] = m;
        weighted[2 * p] = m * field.vectors[2 * p];
        weighted[2 * p + 1] = m * field.vectors[2 * p + 1];
    }
    const std::vector<float> sum = gaussianSum(weighted, field.width, field.height, 2, sigma);
    const std::vector<float> total = gaussianSum(weights, field.width, field.height, 1, sigma);
    for (std::size_t p = 0; p < count; ++p) {
        // The threshold avoids dividing by a vanishing weight.
        const bool keep = hair[p] && total[p] > 1e-6f;
        smoothed.vectors[2 * p] = keep ? sum[2 * p] / total[p] : 0.0f;
        smoothed.vectors[2 * p + 1] = keep ? sum[2 * p + 1] / total[p] : 0.0f;
    }
    return smoothed;
}

} // namespace velloran
