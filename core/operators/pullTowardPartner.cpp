/*
 * Bends one strand toward its partner and then gives its segments their old lengths again. Both
 * polylines are read from the input and only the output array is written, so the result for a
 * strand does not depend on which strands were pulled before it. The root point stays where it is,
 * since both loops start at point 1.
 */
#include "operators/pullTowardPartner.h"

#include "graph/ScalarField.h"
#include "strands/StrandSet.h"
#include "strands/smoothstep.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// The polyline at parameter t in [0, 1] by point index.
Vec3f pointAtParameter(const Vec3f* q, uint64_t n, float t) {
    // Needs n of at least 2. With n = 5 and t = 1, x is 4; j is held at 3 and f becomes 1, which
    // gives the last point without reading past it.
    const float x = t * static_cast<float>(n - 1);
    uint64_t j = x > 0.0f ? static_cast<uint64_t>(std::floor(x)) : 0;
    j = std::min(j, n - 2);
    const float f = x - static_cast<float>(j);
    return q[j] + (q[j + 1] - q[j]) * f;
}

// Segment lengths back to the input's, root outward.
void restoreLengths(const Vec3f* original, Vec3f* out, uint64_t n) {
    for (uint64_t j = 1; j < n; ++j) {
        const Vec3f d = out[j] - out[j - 1];
        const float dLength = length(d);
        const float wanted = length(original[j] - original[j - 1]);
        // A collapsed segment has no direction to scale, so it takes the input segment's vector.
        out[j] = dLength > 1e-12f ? out[j - 1] + d * (wanted / dLength)
                                  : out[j - 1] + (original[j] - original[j - 1]);
    }
}

} // namespace

void pullTowardPartner(const TanglePull& pull, Vec3f* points, uint64_t i) {
    const int64_t partner = pull.partners[i];
    if (partner < 0)
        return;
    const auto p = static_cast<uint64_t>(partner);
    const StrandSet& input = pull.input;
    const bool mutual = pull.partners[p] == static_cast<int64_t>(i);
    const std::vector<uint64_t>& ids = input.ids.get();
    const float weight = mutual ? 0.5f : 1.0f;
    // Both strands of a mutual pair must use the same centre, or their bumps would peak at
    // different parameters.
    const float centre = mutual && ids[p] < ids[i] ? pull.centres[p] : pull.centres[i];
    const float s = std::clamp(pull.strength.atStrand(input, i), 0.0f, 1.0f);
    const uint64_t n = input.strandPointCount(i);
    if (n < 2)
        return;
    const Vec3f* original = input.strandPoints(i);
    const Vec3f* q = input.strandPoints(p);
    const uint64_t partnerPoints = input.strandPointCount(p);
    Vec3f* out = points + input.offsets.get()[i];
    bool moved = false;
    for (uint64_t j = 1; j < n; ++j) {
        const float t = static_cast<float>(j) / static_cast<float>(n - 1);
        const float x = (t - centre) / pull.halfSpan;
        if (std::fabs(x) >= 1.0f)
            continue;
        // Falls smoothly from 1 at the centre to 0 at the span's ends; x = 0.5 gives 0.75 x 0.75 =
        // 0.5625.
        const float bump = (1.0f - x * x) * (1.0f - x * x);
        const Vec3f target = pointAtParameter(q, partnerPoints, t);
        const float gap = length(target - original[j]);
        const float held =
            pull.reach > 0.0f ? 1.0f - smoothstep(0.5f * pull.reach, pull.reach, gap) : 1.0f;
        const float w = s * weight * bump * held;
        if (w > 0.0f) {
            out[j] = original[j] + (target - original[j]) * w;
            moved = true;
        }
    }
    if (moved)
        restoreLengths(original, out, n);
}

} // namespace velloran
