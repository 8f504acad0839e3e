/*
 * Removes the frames the regular history already covers, then sorts and thins the rest.
 */
#include "session/extraHistoryFrames.h"

#include <algorithm>
#include <cmath>

namespace velloran {

std::vector<double> extraHistoryFrames(std::vector<double> frames, double frame, int count) {
    std::erase_if(frames, [&](double f) {
        const double back = frame - f;
        // With frame 10 and count 2, 8.0005 goes (1.9995 back), while 8.5 and 7 stay.
        return std::abs(back - std::round(back)) < 0.001 && back > -0.5 && back < count + 0.5;
    });
    std::sort(frames.begin(), frames.end());
    std::vector<double> kept;
    kept.reserve(frames.size());
    for (const double f : frames)
        if (kept.empty() || !(std::abs(f - kept.back()) <= 1e-6))
            kept.push_back(f);
    return kept;
}

} // namespace velloran
