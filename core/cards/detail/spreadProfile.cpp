/*
 * Turns strand samples into a half width per spine station. halfSpreads gathers the distances
 * across the card into one list per station and reduces each list to a number; shapeSpreads then
 * reworks those numbers in place so that the outline has no notches or sudden drops.
 */
#include "cards/detail/spreadProfile.h"

#include "cards/detail/nanLastOrder.h"
#include "cards/quantile.h"

#include <algorithm>
#include <cmath>

namespace velloran::detail {

namespace {

constexpr std::size_t kTipCapFrom = 25;
constexpr std::size_t kClosingReach = 3;

// The first and one past the last station a sample at `station` counts toward.
std::size_t firstNear(uint64_t station) { return station > 0 ? station - 1 : 0; }
std::size_t endNear(uint64_t station) { return std::min<std::size_t>(station + 2, kSpineStations); }

// Needs at least one value; halfSpreads skips empty lists before calling it.
float largestOf(const float* values, std::size_t count) {
    float largest = values[0];
    for (std::size_t i = 1; i < count; ++i)
        largest = nanLastMax(largest, values[i]);
    return largest;
}

float windowMax(const StationValues& values, std::size_t first, std::size_t last) {
    float m = values[first];
    for (std::size_t i = first + 1; i <= last; ++i)
        m = std::max(m, values[i]);
    return m;
}

} // namespace

StationValues halfSpreads(const std::vector<StrandSample>& samples, const std::vector<Vec3f>& sides,
                          std::size_t strandCount, std::vector<float>& lists) {
    // Lists of all stations in one array: count, then place.
    std::array<std::size_t, kSpineStations + 1> starts{};
    // Counts go one slot late, so that the running sum below makes starts[i] the beginning of list
    // i: counts of 2, 3 and 1 become 0, 2, 5, 6.
    for (const StrandSample& s : samples)
        for (std::size_t i = firstNear(s.station); i < endNear(s.station); ++i)
            ++starts[i + 1];
    for (std::size_t i = 0; i < kSpineStations; ++i)
        starts[i + 1] += starts[i];
    lists.resize(starts.back());
    std::array<std::size_t, kSpineStations> filled{};
    for (const StrandSample& s : samples) {
        const float across = std::fabs(dot(s.offset, sides[s.station]));
        for (std::size_t i = firstNear(s.station); i < endNear(s.station); ++i)
            lists[starts[i] + filled[i]++] = across;
    }
    StationValues spreads{};
    for (std::size_t i = 0; i < kSpineStations; ++i) {
        const float* list = lists.data() + starts[i];
        const std::size_t count = starts[i + 1] - starts[i];
        if (count == 0)
            continue;
        spreads[i] = strandCount >= 10 ? quantile(list, count, 0.9f) : largestOf(list, count);
    }
    return spreads;
}

void shapeSpreads(StationValues& spreads) {
    const std::size_t last = kSpineStations - 1;
    StationValues closed;
    // The lower of the maxima looking back and looking ahead. A dip such as 5, 1, 5 is filled to
    // 5, while a steady fall 5, 3, 1 stays as it is, because nothing ahead is wider.
    for (std::size_t i = 0; i < kSpineStations; ++i)
        closed[i] = std::min(windowMax(spreads, i > kClosingReach ? i - kClosingReach : 0, i),
                             windowMax(spreads, i, std::min(i + kClosingReach, last)));
    smoothTwice(closed);
    // Smoothing may pull a peak below its measured value, so the larger of the two is kept.
    for (std::size_t i = 0; i < kSpineStations; ++i)
        spreads[i] = std::max(spreads[i], closed[i]);
    float cap = 0.0f;
    for (std::size_t i = 0; i < kTipCapFrom; ++i)
        cap = std::max(cap, spreads[i]);
    for (std::size_t i = kTipCapFrom; i < kSpineStations; ++i)
        spreads[i] = std::min(spreads[i], cap);
    // A cap of 3.3 gives a taper of 0.4, so a station after one of 3.3 gets at least 2.9. The loop
    // has to run toward the tip, since each station builds on the already raised one before it.
    const float taper = 4.0f * cap / 33.0f;
    for (std::size_t i = 1; i < kSpineStations; ++i)
        spreads[i] = std::max(spreads[i], spreads[i - 1] - taper);
}

} // namespace velloran::detail
