/*
 * Works out how far a guide's root tangent leans towards the root normal, and how that lean fades
 * along the guide. Each early return hands back the inactive default, whose weight is 0
 * everywhere.
 */
#include "guides/RootBend.h"

#include "guides/HierarchyGuide.h"
#include "strands/Polyline.h"
#include "strands/smoothstep.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velloran {

float RootBend::weight(float t) const {
    if (!active)
        return 0.0f;
    const float w = std::max(0.0f, 1.0f - t / reach);
    return w * w;
}

RootBend rootBend(const HierarchyGuide& guide, const std::vector<StrandFrame>& frames,
                  float scale) {
    RootBend bend;
    // The negated comparison also turns away a NaN normal.
    if (!guide.tube.isShaped() || !(length(guide.rootNormal) > 0.0f) || guide.points.size() < 2 ||
        frames.empty())
        return bend;
    constexpr float start = std::numbers::pi_v<float> / 6.0f; // 30 degrees
    const Vec3f n = normalized(guide.rootNormal);
    const Vec3f& t0 = frames.front().tangent;
    const float c = std::clamp(dot(t0, n), -1.0f, 1.0f);
    // At 45 degrees the argument is (45 - 30) / 30 = 0.5, halfway through the fade-in.
    const float w = smoothstep(0.0f, 1.0f, (std::acos(c) - start) / start);
    // A tangent opposite the normal has no unique minimal rotation axis, so it gets no bend.
    if (!(w > 0.0f) || c < -0.9999f)
        return bend;
    const Vec3f target = normalized(t0 * (1.0f - w) + n * w);
    bend.rotation = MinimalRotation(t0, target);
    bend.inverse = MinimalRotation(target, t0);
    const TubeSample root = guide.tube.sample(0.0f);
    const float len = polylineLength(guide.points.data(), guide.points.size());
    // Width 0.1, scale 1, aspect 2 and length 3 give reach 0.2. The lower bound keeps weight's
    // division finite.
    if (len > 0.0f)
        bend.reach =
            std::clamp(3.0f * root.width * scale * std::max(root.aspect, 1.0f) / len, 0.001f, 1.0f);
    bend.active = true;
    return bend;
}

} // namespace velloran
