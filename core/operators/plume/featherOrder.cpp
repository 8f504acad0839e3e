/*
 * Answers the two pairwise questions behind the layering: which of two feathers is on top, and
 * whether the upper one comes close enough to the lower to matter. liesAbove compares ranks or
 * root positions, while boxesOverlap runs a separating-axis test on the boxes stored in the
 * feathers, which must be measured beforehand.
 */
#include "operators/plume/featherOrder.h"

#include "operators/plume/PlumeFeather.h"

#include <array>
#include <cmath>

namespace velloran {

bool liesAbove(const PlumeFeather& a, const PlumeFeather& b, const PlumeSettings& settings) {
    float x = 0.0f;
    if (settings.autoDirection) {
        // Each pair is judged along its own direction, so three feathers can each lie above the
        // next and form a ring. If the two directions cancel, x stays 0 and the ids decide.
        const Vec3f s = -(a.along + b.along);
        const float l = length(s);
        if (l > 1e-9f)
            x = dot(s / l, a.root - b.root);
        if (!std::isfinite(x))
            return b.id < a.id;
        if (settings.invert)
            x = -x;
    } else {
        x = a.rank - b.rank;
    }
    if (x != 0.0f)
        return x > 0.0f;
    return b.id < a.id;
}

namespace {

struct OrientedBox {
    Vec3f center;
    std::array<Vec3f, 3> axes;
    std::array<float, 3> half;
};

// Half the length of the box's shadow on the axis: half sizes 2, 1, 0.5 and an axis of (0.6, 0.8,
// 0) in box coordinates give 1.2 + 0.8 = 2.
float projectedRadius(const OrientedBox& box, const Vec3f& axis) {
    float r = 0.0f;
    for (int k = 0; k < 3; ++k)
        r += std::fabs(dot(axis, box.axes[k])) * box.half[k];
    return r;
}

} // namespace

bool boxesOverlap(const PlumeFeather& lower, const PlumeFeather& upper, float depth,
                  float boxMargin) {
    const float d = depthUnder(lower, depth);
    // Moving the centre and widening the half size together add boxMargin on top but only d below.
    // With a half height of 1, a margin of 0.2 and d = 0.6, the box runs from -1.6 to 1.2.
    const OrientedBox grown{lower.boxCenter + lower.normal * ((boxMargin - d) / 2.0f),
                            {lower.along, lower.side, lower.normal},
                            {lower.boxHalf.x + boxMargin, lower.boxHalf.y + boxMargin,
                             lower.boxHalf.z + (boxMargin + d) / 2.0f}};
    const OrientedBox top{upper.boxCenter,
                          {upper.along, upper.side, upper.normal},
                          {upper.boxHalf.x, upper.boxHalf.y, upper.boxHalf.z}};
    const Vec3f between = top.center - grown.center;
    const std::array<Vec3f, 6> axes{lower.along, upper.along,  lower.side,
                                    upper.side,  lower.normal, upper.normal};
    for (const Vec3f& axis : axes) {
        // One axis with a gap proves the boxes apart; boxes that just touch count as meeting.
        if (std::fabs(dot(axis, between)) >
            projectedRadius(grown, axis) + projectedRadius(top, axis))
            return false;
    }
    return true;
}

} // namespace velloran
