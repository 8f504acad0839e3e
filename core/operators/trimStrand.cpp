#include "operators/trimStrand.h"

#include "strands/Polyline.h"
#include "strands/hash.h"

#include <algorithm>
#include <vector>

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
            k *= 1.0f - (trim.lo + u * (trim.hi - trim.lo));
        }
    }
    return k > 0.0f ? std::min(k, 1.0f) : 0.0f;
}

void trimStrand(Vec3f* points, uint64_t n, float share) {
    if (n < 2)
        return;
    thread_local std::vector<Vec3f> scratch;
    scratch.assign(points, points + n);
    resamplePolylineInto(scratch.data(), n, points, n, share);
}

} // namespace velloran
