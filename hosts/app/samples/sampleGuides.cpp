#include "sampleGuides.h"

#include "SampleHead.h"

#include <algorithm>
#include <cmath>

namespace velloran::app {
namespace {

constexpr int guideCount = 150;
constexpr int guidePoints = 12;
// The roots stay inside this share of the disc, clear of the hairline's edge.
constexpr double rootReach = 0.92;
// Each segment after the first turns this share of the way towards the flow.
constexpr float flowPull = 0.5f;
constexpr float clearance = 0.5f;

Vec3f normalised(const Vec3f& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? v / length : v;
}

Vec3f outwardNormal(const Vec3f& p) {
    return normalised(Vec3f{p.x / (SampleHead::across * SampleHead::across),
                            p.y / (SampleHead::up * SampleHead::up),
                            p.z / (SampleHead::frontToBack * SampleHead::frontToBack)});
}

// Down, back and away from a centre parting, along the head: that way less its part across the
// surface.
Vec3f flowAt(const Vec3f& p) {
    const Vec3f n = outwardNormal(p);
    const Vec3f fall = normalised(Vec3f{p.x >= 0.0f ? 0.8f : -0.8f, -1.0f, -0.6f});
    const float across = fall.x * n.x + fall.y * n.y + fall.z * n.z;
    return normalised(fall - n * across);
}

std::vector<Vec3f> fallingGuide(double polar, double azimuth) {
    const Vec3f root = SampleHead::point(polar, azimuth);
    // Longer towards the nape.
    const float length = std::clamp(13.0f - 3.0f * root.z / SampleHead::frontToBack, 10.0f, 16.0f);
    const float segment = length / float(guidePoints - 1);
    std::vector<Vec3f> points{root};
    Vec3f direction = SampleHead::normal(polar, azimuth);
    for (int k = 1; k < guidePoints; ++k) {
        if (k > 1)
            direction =
                normalised(direction * (1.0f - flowPull) + flowAt(points.back()) * flowPull);
        const Vec3f next = SampleHead::keptOutside(points.back() + direction * segment, clearance);
        direction = normalised(next - points.back());
        points.push_back(next);
    }
    return points;
}

} // namespace

GuideHierarchy sampleGuides() {
    constexpr double goldenAngle = 2.39996322972865332;
    GuideHierarchy hierarchy;
    const uint32_t group = hierarchy.addGroup("primary", 0);
    for (int i = 0; i < guideCount; ++i) {
        const double share = rootReach * std::sqrt((i + 0.5) / guideCount);
        const double azimuth = std::fmod(goldenAngle * i, 6.28318530717958647692);
        const double polar = share * SampleHead::hairlinePolar(azimuth);
        hierarchy.addGuide(group, fallingGuide(polar, azimuth), TubeSpec{});
    }
    return hierarchy;
}

} // namespace velloran::app
