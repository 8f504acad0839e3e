/*
 * Evaluates a ramp over whole arrays, using slopes stored at construction. The constructor also
 * decides whether the keys suit the four-lane path; evaluateScaled uses that path for full groups
 * of four and the scalar evaluate for the rest. Both read the private copy of the ramp, so the
 * slopes and the decision stay in step with its keys.
 */
#include "strands/RampTable.h"

#include "strands/detail/Vec3x4.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

using detail::broadcast;
using detail::Float4;
using detail::Mask4;
using detail::select;

constexpr std::size_t laneCount = 4;
// Beyond this many keys the segment search in lanes costs more than the scalar one.
constexpr std::size_t mostLaneKeys = 8;

} // namespace

RampTable::RampTable(const Ramp& ramp) : ramp_(ramp), slopes_(ramp.keys.size()) {
    for (std::size_t i = 0; i < slopes_.size(); ++i)
        slopes_[i] = ramp_.slope(i);
    const std::vector<RampKey>& keys = ramp_.keys;
    // The lane path starts from segment 0 to 1, so it needs two keys. Finite positions keep the
    // widths meaningful, and sorted ones let the search below keep the last match.
    inLanes_ = keys.size() >= 2 && keys.size() <= mostLaneKeys &&
               std::all_of(keys.begin(), keys.end(),
                           [](const RampKey& k) { return std::isfinite(k.position); }) &&
               std::is_sorted(keys.begin(), keys.end(), [](const RampKey& a, const RampKey& b) {
                   // Strict less-than lets keys of equal position through; the width test in
                   // evaluateScaled handles them.
                   return a.position < b.position;
               });
}

void RampTable::evaluateScaled(const float* x, std::size_t n, float scale, float* out) const {
    std::size_t i = 0;
    if (inLanes_) {
        const std::vector<RampKey>& keys = ramp_.keys;
        const std::size_t last = keys.size() - 1;
        for (; i + laneCount <= n; i += laneCount) {
            const Float4 v = detail::load4(x + i);
            // The segment evaluate's upper_bound finds: the last key a at or below x, b after it.
            Float4 pa = broadcast(keys[0].position), pb = broadcast(keys[1].position);
            Float4 ya = broadcast(keys[0].value), yb = broadcast(keys[1].value);
            Float4 ma = broadcast(slopes_[0]), mb = broadcast(slopes_[1]);
            // Each lane moves on to every later segment whose start it has reached, so the last
            // match wins. With keys at 0, 0.5 and 1, v = 0.7 starts in 0 to 0.5 and moves to 0.5
            // to 1 at a = 1. Stopping before last keeps a + 1 in range.
            for (std::size_t a = 1; a < last; ++a) {
                const Mask4 past = v >= broadcast(keys[a].position);
                pa = select(past, broadcast(keys[a].position), pa);
                pb = select(past, broadcast(keys[a + 1].position), pb);
                ya = select(past, broadcast(keys[a].value), ya);
                yb = select(past, broadcast(keys[a + 1].value), yb);
                ma = select(past, broadcast(slopes_[a]), ma);
                mb = select(past, broadcast(slopes_[a + 1]), mb);
            }
            const Float4 h = pb - pa;
            // Lanes outside the segment divide by anything here; their results are replaced.
            const Float4 t = (v - pa) / h;
            Float4 r = ramp_.linear ? (yb - ya) * t + ya
                                    : detail::hermiteSegment(t, h, ya, yb, ma, mb,
                                                             [](float c) { return broadcast(c); });
            // These selects run in order, and later ones override earlier ones: a segment without
            // width gives its end value, then the ends of the ramp are held.
            r = select(h <= broadcast(0.0f), yb, r);
            r = select(v >= broadcast(keys[last].position), broadcast(keys[last].value), r);
            // Written as v > first so that a NaN lane fails the test and takes the first value.
            r = select(v > broadcast(keys[0].position), r, broadcast(keys[0].value));
            detail::store4(out + i, r * broadcast(scale));
        }
    }
    // Handles the up to three values left over, or the whole array when inLanes_ is false.
    for (; i < n; ++i)
        out[i] = evaluate(x[i]) * scale;
}

} // namespace velloran
