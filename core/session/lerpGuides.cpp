/*
 * Blends two guide sets point by point, pairing guides and points by index. What cannot be paired
 * keeps the values of the first set, so the result has its structure throughout.
 */
#include "session/lerpGuides.h"

#include "guides/GuideSet.h"

namespace velloran {

namespace {

void blendWetness(Guide& out, const Guide& b, float x) {
    const auto own = out.pointAttributes.find("wetness");
    const auto other = b.pointAttributes.find("wetness");
    // Wetness is blended only when both guides carry it; otherwise the copy keeps what it had from
    // a.
    if (own == out.pointAttributes.end() || other == b.pointAttributes.end())
        return;
    std::vector<float>& values = own->second;
    if (values.empty() || values.size() != other->second.size())
        return;
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] += (other->second[i] - values[i]) * x;
}

} // namespace

std::shared_ptr<const GuideSet> lerpGuides(const std::shared_ptr<const GuideSet>& a,
                                           const std::shared_ptr<const GuideSet>& b, float x) {
    if (!a || !b || a->guides.size() != b->guides.size())
        return a;
    // The inputs are shared and const, so the blend is written into a full copy.
    auto out = std::make_shared<GuideSet>(*a);
    for (std::size_t g = 0; g < out->guides.size(); ++g) {
        Guide& guide = out->guides[g];
        const Guide& other = b->guides[g];
        // A guide with another point count keeps both its points and its wetness from a.
        if (guide.points.size() != other.points.size())
            continue;
        for (std::size_t p = 0; p < guide.points.size(); ++p) {
            Vec3f& point = guide.points[p];
            const Vec3f& target = other.points[p];
            // From 2 towards 4 at x = 0.25 gives 2.5.
            point.x += (target.x - point.x) * x;
            point.y += (target.y - point.y) * x;
            point.z += (target.z - point.z) * x;
        }
        blendWetness(guide, other, x);
    }
    return out;
}

} // namespace velloran
