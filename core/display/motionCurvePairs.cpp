/*
 * Thins line pairs by whole curves: the choice is made at a curve's first pair and held until the
 * chain of shared points breaks.
 */
#include "display/motionCurvePairs.h"

#include <cmath>

namespace velloran {

std::vector<uint32_t> motionCurvePairs(const std::vector<uint32_t>& pairs, float share) {
    const uint64_t pairCount = pairs.size() / 2;
    if (share >= 1.0f)
        return {pairs.begin(), pairs.begin() + int64_t(2 * pairCount)};
    std::vector<uint32_t> kept;
    uint64_t curve = 0;
    bool keep = false;
    for (uint64_t p = 0; p < pairCount; ++p) {
        const bool continues = p > 0 && pairs[2 * p] == pairs[2 * p - 1];
        if (!continues) {
            if (p > 0)
                ++curve;
            // The floor steps up once per kept curve: a share of 0.5 keeps curves 0, 2, 4 and so
            // on.
            keep = curve == 0 ||
                   std::floor(double(curve) * share) > std::floor(double(curve - 1) * share);
        }
        if (keep)
            kept.insert(kept.end(), {pairs[2 * p], pairs[2 * p + 1]});
    }
    return kept;
}

} // namespace velloran
