#include "sampleGuides.h"

#include "SampleHead.h"

#include <algorithm>
#include <cmath>

namespace velloran::app {
namespace {

constexpr int guideCount = 260;
constexpr int guidePoints = 16;
// The roots stay inside this share of the scalp, clear of the hairline's edge.
constexpr double rootReach = 0.94;
// Each segment after the first turns this share of the way towards the flow.
constexpr float flowPull = 0.45f;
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

// Away from the parting to each side and, behind the crown, down and back, along the head (that
// way less its part across the surface); below the head's widest section the hair hangs
// straight down and a little out, as it would over shoulders.
Vec3f flowAt(const Vec3f& p) {
    const Vec3f n = outwardNormal(p);
    const float side = p.x >= sampleParting.x ? 1.0f : -1.0f;
    const float front = std::clamp((p.z - sampleParting.z) / 4.0f, 0.0f, 1.0f);
    const float sideways = side * 0.9f * front + 0.6f * (1.0f - front) * p.x / SampleHead::across;
    const Vec3f fall = normalised(Vec3f{sideways, -1.0f, -0.7f + 0.5f * front});
    const float across = fall.x * n.x + fall.y * n.y + fall.z * n.z;
    const Vec3f along = normalised(fall - n * across);
    const Vec3f hang = normalised(
        Vec3f{0.15f * p.x / SampleHead::across, -1.0f, 0.15f * p.z / SampleHead::frontToBack});
    const float onHead = std::clamp((p.y + 3.0f) / 5.0f, 0.0f, 1.0f);
    return normalised(along * onHead + hang * (1.0f - onHead));
}

std::vector<Vec3f> fallingGuide(double polar, double azimuth) {
    const Vec3f root = SampleHead::point(polar, azimuth);
    // Chin length at the forehead, to the shoulders at the nape.
    const float length = std::clamp(24.0f - 7.0f * root.z / SampleHead::frontToBack, 18.0f, 30.0f);
    const float segment = length / float(guidePoints - 1);
    std::vector<Vec3f> points{root};
    // Leaving the scalp already leaning with the flow keeps the parting a clean line.
    Vec3f direction = normalised(SampleHead::normal(polar, azimuth) * 0.3f + flowAt(root));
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
