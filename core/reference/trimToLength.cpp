/*
 * Walks the segments, summing their lengths, and interpolates the cut inside the one that reaches
 * the target.
 */
#include "reference/trimToLength.h"

namespace velloran {

std::vector<Vec3f> trimToLength(const std::vector<Vec3f>& points, float length) {
    if (points.empty())
        return {};
    std::vector<Vec3f> out{points.front()};
    float walked = 0.0f;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vec3f segment = points[i] - points[i - 1];
        const float g = velloran::length(segment);
        if (walked + g >= length) {
            // A segment of almost no length cannot be divided by, so the cut falls on its start.
            const float t = g > 1e-12f ? (length - walked) / g : 0.0f;
            out.push_back(points[i - 1] + t * segment);
            return out;
        }
        out.push_back(points[i]);
        walked += g;
    }
    return out;
}

} // namespace velloran
