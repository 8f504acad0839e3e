/*
 * Evens out the value lists of a tube spec on a copy, leaving the caller's spec alone. The public
 * function settles count, strength and weights once, then the same helper resamples and smooths
 * each list selected by the mask.
 */
#include "guides/smoothTubeSpec.h"

#include "guides/detail/clampToUnit.h"

#include <algorithm>
#include <utility>

namespace velloran {

namespace {

void smoothList(std::vector<float>& values, float fallback, uint64_t n, int passes, float strength,
                const std::vector<float>* weights) {
    values = resampleTubeValues(values, n, fallback);
    std::vector<float> previous(values.size());
    for (int pass = 0; pass < passes; ++pass) {
        // Every pass reads only the values of the pass before, so the walking direction does not
        // matter: 0, 1, 0 at full strength becomes 0, 0, 0.
        previous = values;
        for (uint64_t i = 1; i + 1 < n; ++i) {
            const float w = weights ? detail::clampToUnit((*weights)[i]) : 1.0f;
            const float v = previous[i];
            values[i] = v + strength * w * ((previous[i - 1] + previous[i + 1]) / 2.0f - v);
        }
    }
}

} // namespace

TubeSpec smoothTubeSpec(const TubeSpec& spec, unsigned mask, uint64_t samples, int passes,
                        float strength, const std::vector<float>* weights) {
    TubeSpec result = spec;
    const uint64_t n = std::max<uint64_t>(samples, 2);
    const float s = detail::clampToUnit(strength);
    // Dropping weights of another size keeps the index into them in range.
    const std::vector<float>* w = weights && weights->size() == n ? weights : nullptr;
    if (mask & tubeWidthList)
        smoothList(result.width, 0.1f, n, passes, s, w);
    if (mask & tubeAspectList)
        smoothList(result.aspect, 1.0f, n, passes, s, w);
    if (mask & tubeTwistList)
        smoothList(result.twist, 0.0f, n, passes, s, w);
    return result;
}

} // namespace velloran
