/*
 * Decides what share of its length a strand keeps and resamples its points along that share.
 */
#include "operators/trimStrand.h"

#include "strands/Polyline.h"
#include "strands/hash.h"

#include <algorithm>

namespace velloran {

namespace {

// Salts of the two draws: whether a strand is trimmed, and by how much.
constexpr uint64_t kTrimmedSalt = 0x1E46;
constexpr uint64_t kLossSalt = 0x7A11;

} // namespace

float keptShare(float keep, float fraction, uint64_t id, const RandomTrim& trim) {
    float k = keep;
    if (trim.hi > 0.0f) {
        const bool trimmed =
            fraction >= 1.0f || fraction > unitFloat(hashCombine(id, trim.seed ^ kTrimmedSalt));
        if (trimmed) {
            const float u = unitFloat(hashCombine(id, trim.seed ^ kLossSalt));
            // With keep 0.8, losses from 0.1 to 0.3 and a draw of 0.5, the loss is 0.2 and 0.64
            // remains.
            k *= 1.0f - (trim.lo + u * (trim.hi - trim.lo));
        }
    }
    // NaN fails the comparison and becomes 0.
    return k > 0.0f ? std::min(k, 1.0f) : 0.0f;
}

void trimStrandInto(const Vec3f* from, uint64_t n, float share, Vec3f* to) {
    if (n < 2)
        std::copy(from, from + n, to);
    else
        resamplePolylineInto(from, n, to, n, share);
}

} // namespace velloran
