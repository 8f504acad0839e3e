/*
 * Finds the direction the hair spreads in at each station from second moments, then fits one
 * straight line of angle against station by weighted least squares. The angles are unwrapped from
 * station to station, so the stations must be visited in order.
 */
#include "cards/detail/fitTwistAngles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velloran::detail {

namespace {

constexpr double kMaxSlope = 0.054541540625; // 100 degrees over the 32 intervals
constexpr std::size_t kWindow = 2;           // stations each side of a station's statistics

// Second moments of the samples near each station across it (X), out of it (Y) and mixed (Z).
struct SpreadMoments {
    std::array<double, kSpineStations> x{};
    std::array<double, kSpineStations> y{};
    std::array<double, kSpineStations> z{};
};

// A sample counts for its own station and its neighbours, cut off at both ends: one at station 1
// adds to stations 0 to 3. Its offset is measured in each of those stations' frames, so frames
// needs an entry for every station.
SpreadMoments spreadMoments(const std::vector<StrandSample>& samples,
                            const std::vector<StrandFrame>& frames) {
    SpreadMoments m;
    for (const StrandSample& s : samples) {
        const std::size_t first = s.station > kWindow ? s.station - kWindow : 0;
        const std::size_t last = std::min<std::size_t>(s.station + kWindow, kSpineStations - 1);
        for (std::size_t i = first; i <= last; ++i) {
            const double across = dot(s.offset, frames[i].binormal);
            const double out = dot(s.offset, frames[i].normal);
            m.x[i] += across * across;
            m.y[i] += out * out;
            m.z[i] += out * across;
        }
    }
    return m;
}

} // namespace

StationValues fitTwistAngles(const std::vector<StrandSample>& samples,
                             const std::vector<StrandFrame>& frames, float share) {
    const SpreadMoments m = spreadMoments(samples, frames);
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, t0 = 0.0, t1 = 0.0;
    double previous = 0.0;
    for (std::size_t i = 0; i < kSpineStations; ++i) {
        const double total = m.x[i] + m.y[i];
        // 0 for a round spread and 1 for a spread along a line; it is the difference of the two
        // principal moments over their sum.
        const double anisotropy =
            total > 1e-20
                ? std::sqrt(4.0 * m.z[i] * m.z[i] + (m.x[i] - m.y[i]) * (m.x[i] - m.y[i])) / total
                : 0.0;
        // Nearly round spreads have no dependable direction: 0.15 or less weighs 0, 0.4 weighs
        // 0.5, and 0.65 or more weighs 1.
        const double weight = std::clamp(2.0 * (anisotropy - 0.15), 0.0, 1.0);
        if (!(weight > 0.0))
            continue;
        double angle = 0.5 * std::atan2(2.0 * m.z[i], m.x[i] - m.y[i]);
        // An axis turned by 180 degrees is the same axis, so the angle is brought within 90
        // degrees of the last one used: after 80 degrees, -85 becomes 95. Otherwise the fit would
        // see a false jump.
        while (angle - previous > 0.5 * std::numbers::pi)
            angle -= std::numbers::pi;
        while (angle - previous < -0.5 * std::numbers::pi)
            angle += std::numbers::pi;
        previous = angle;
        const auto station = static_cast<double>(i);
        s0 += weight;
        s1 += weight * station;
        s2 += weight * station * station;
        t0 += weight * angle;
        t1 += weight * station * angle;
    }
    StationValues fit{};
    if (!(s0 > 0.5))
        return fit;
    const double d = s2 * s0 - s1 * s1;
    // With a single contributing station d is 0, so the slope is 0 and the line is flat at that
    // station's angle.
    const double slope =
        std::clamp(d > 1e-9 ? (t1 * s0 - t0 * s1) / d : 0.0, -kMaxSlope, kMaxSlope);
    // Computed from the limited slope, so the line still passes through the weighted mean of the
    // angles.
    const double intercept = (t0 - slope * s1) / s0;
    const double scale = std::min(share, 1.0f);
    for (std::size_t i = 0; i < kSpineStations; ++i)
        fit[i] = static_cast<float>((intercept + slope * static_cast<double>(i)) * scale);
    return fit;
}

} // namespace velloran::detail
