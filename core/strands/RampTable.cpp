#include "strands/RampTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace velloran {

namespace {

// Four floats operated on at once; each lane gives the bits the same operations give alone.
using Lanes = float __attribute__((vector_size(16)));
using LaneMask = int32_t __attribute__((vector_size(16)));
constexpr std::size_t laneCount = 4;
// Beyond this many keys the segment search in lanes costs more than the scalar one.
constexpr std::size_t mostLaneKeys = 8;

Lanes splat(float v) { return Lanes{v, v, v, v}; }

} // namespace

RampTable::RampTable(const Ramp& ramp) : ramp_(ramp), slopes_(ramp.keys.size()) {
    for (std::size_t i = 0; i < slopes_.size(); ++i)
        slopes_[i] = ramp_.slope(i);
    const std::vector<RampKey>& keys = ramp_.keys;
    inLanes_ = keys.size() >= 2 && keys.size() <= mostLaneKeys &&
               std::all_of(keys.begin(), keys.end(),
                           [](const RampKey& k) { return std::isfinite(k.position); }) &&
               std::is_sorted(keys.begin(), keys.end(), [](const RampKey& a, const RampKey& b) {
                   return a.position < b.position;
               });
}

void RampTable::evaluateScaled(const float* x, std::size_t n, float scale, float* out) const {
    std::size_t i = 0;
    if (inLanes_) {
        const std::vector<RampKey>& keys = ramp_.keys;
        const std::size_t last = keys.size() - 1;
        for (; i + laneCount <= n; i += laneCount) {
            Lanes v;
            std::memcpy(&v, x + i, sizeof v);
            // The segment evaluate's upper_bound finds: the last key a at or below x, b after it.
            Lanes pa = splat(keys[0].position), pb = splat(keys[1].position);
            Lanes ya = splat(keys[0].value), yb = splat(keys[1].value);
            Lanes ma = splat(slopes_[0]), mb = splat(slopes_[1]);
            for (std::size_t a = 1; a < last; ++a) {
                const LaneMask past = v >= splat(keys[a].position);
                pa = past ? splat(keys[a].position) : pa;
                pb = past ? splat(keys[a + 1].position) : pb;
                ya = past ? splat(keys[a].value) : ya;
                yb = past ? splat(keys[a + 1].value) : yb;
                ma = past ? splat(slopes_[a]) : ma;
                mb = past ? splat(slopes_[a + 1]) : mb;
            }
            const Lanes h = pb - pa;
            // Lanes outside the segment divide by anything here; their results are replaced.
            const Lanes t = (v - pa) / h;
            Lanes r;
            if (ramp_.linear) {
                r = (yb - ya) * t + ya;
            } else {
                const Lanes t2 = t * t;
                const Lanes t3 = t2 * t;
                r = ma * h * (t3 - 2.0f * t2 + t) + (2.0f * t3 - 3.0f * t2 + 1.0f) * ya +
                    (3.0f * t2 - 2.0f * t3) * yb + (t3 - t2) * mb * h;
            }
            r = h <= 0.0f ? yb : r;
            r = v >= splat(keys[last].position) ? splat(keys[last].value) : r;
            r = v > splat(keys[0].position) ? r : splat(keys[0].value);
            r *= scale;
            std::memcpy(out + i, &r, sizeof r);
        }
    }
    for (; i < n; ++i)
        out[i] = evaluate(x[i]) * scale;
}

} // namespace velloran
