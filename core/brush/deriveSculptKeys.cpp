/*
 * Works out, per segment, the bend and length change that lead from a guide to its brushed shape,
 * divided by strength so that applying the keys at that strength gives the brushed shape back.
 */
#include "brush/deriveSculptKeys.h"

#include "brush/detail/checkSculptStrength.h"
#include "guides/Guide.h"
#include "guides/sculptSegments.h"

#include <cmath>
#include <stdexcept>

namespace velloran {

std::vector<SculptKey> deriveSculptKeys(const Guide& fed, const std::vector<Vec3f>& brushed,
                                        float strength, const ScalpMesh* scalp) {
    // Runs first because the strength is a divisor below.
    detail::checkSculptStrength(strength);
    const std::vector<Vec3f>& p = fed.points;
    if (brushed.size() != p.size())
        throw std::invalid_argument("a sculpted guide has another point count than its input");
    std::vector<float> shares;
    std::vector<float> lengths;
    if (!segmentParameters(p, shares, lengths))
        return {};
    const std::vector<StrandFrame> frames = sculptSegmentFrames(p, fed.root, scalp);
    std::vector<SculptKey> keys(lengths.size());
    for (std::size_t j = 0; j < keys.size(); ++j) {
        SculptKey& key = keys[j];
        key.t = shares[j];
        if (!(lengths[j] > 0.0f))
            continue;
        const Vec3f v = brushed[j + 1] - brushed[j];
        const float f = length(v);
        // A collapsed segment has no direction, so only its length is keyed, as the formula below
        // gives for f = 0: at strength 0.5 that is -1.
        if (!(f > 0.0f)) {
            key.lengthScale = 1.0f - 1.0f / strength;
            continue;
        }
        const Vec3f u = v / f;
        const StrandFrame& frame = frames[j];
        const float x = dot(u, frame.tangent);
        const float yn = dot(u, frame.normal);
        const float yb = dot(u, frame.binormal);
        const float y = std::sqrt(yn * yn + yb * yb);
        const double angle = std::atan2(static_cast<double>(y), static_cast<double>(x));
        // Without a sideways part there is no axis to bend about.
        if (y > 1e-12f) {
            key.bendNormal = static_cast<float>(-(yb / y) * angle / strength);
            key.bendBinormal = static_cast<float>((yn / y) * angle / strength);
        }
        // At strength 0.5, a segment grown to twice its length gets 3.
        key.lengthScale = (f / lengths[j] - 1.0f) / strength + 1.0f;
    }
    return keys;
}

bool isIdentitySculpt(const std::vector<SculptKey>& keys) {
    // The negated test makes a NaN key count as a change.
    for (const SculptKey& key : keys)
        if (!(std::fabs(key.bendNormal) <= 1e-6f && std::fabs(key.bendBinormal) <= 1e-6f &&
              std::fabs(key.lengthScale - 1.0f) <= 1e-6f))
            return false;
    return true;
}

} // namespace velloran
