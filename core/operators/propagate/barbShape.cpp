/*
 * Turns one planned barb into angles, extents or points by walking its segments from the root.
 * barbExtents and buildBarbPoints use the same walker, so what is measured and what is built
 * follow one curve. Gathering is a separate, later pass over the finished points of a whole side
 * entry, and the extents do not include it.
 */
#include "operators/propagate/barbShape.h"

#include "operators/propagate/PropagateSettings.h"
#include "operators/propagate/ShaftFrame.h"
#include "operators/propagate/ShaftPlan.h"
#include "strands/hash.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

constexpr uint64_t frizzSalt = 0xd0f2;

float centred(uint64_t h) { return 2.0f * unitFloat(h) - 1.0f; }

} // namespace

// With angle 0.8, curl 0.4 and no kink, a vane barb has theta 0.6 at s = 0.5. Its elevation there
// is 0.2 for lift 0.3 and droop 0.2.
BarbAngles barbAngles(const BarbPlan& barb, float s, float lift, float droop, float kinkIn,
                      float kinkOut) {
    const bool onVane = barb.side != 0;
    return {barb.angle - s * barb.curl + (onVane ? 0.0f : s * droop) + kinkIn,
            (onVane ? lift - s * droop : 0.0f) + kinkOut};
}

void frizzKink(const BarbPlan& barb, uint64_t seed, float downFrizz, uint32_t m, float& in,
               float& out) {
    // Depends on key, seed and m alone, so a barb frizzes alike in whatever order or thread it is
    // built. The second draw is hashed from the first.
    const uint64_t a = hashCombine(hashCombine(barb.key, seed ^ frizzSalt), uint64_t{m});
    in = centred(a) * downFrizz;
    out = centred(hashCombine(a, uint64_t{1})) * downFrizz;
}

// Needs at least 2 points, since points - 1 is the divisor. The barb is held by reference and must
// outlive the walk.
BarbSegments::BarbSegments(const BarbPlan& barb, const PropagateSettings& settings)
    : barb_(barb), lift_(settings.lift), droop_(settings.droop), downFrizz_(settings.downFrizz),
      seed_(settings.seed), kinked_(barb.isDown && settings.downFrizz > 0.0f),
      count_(barb.points - 1),
      segmentLength_(barb.length * (1.0f / static_cast<float>(barb.points - 1))) {}

BarbAngles BarbSegments::next() {
    ++segment_;
    if (kinked_) {
        float in = 0.0f;
        float out = 0.0f;
        frizzKink(barb_, seed_, downFrizz_, segment_, in, out);
        kinkIn_ += in;
        kinkOut_ += out;
    }
    // The middle of the segment: 4 segments give 0.125, 0.375, 0.625 and 0.875.
    const float s = (static_cast<float>(segment_) - 0.5f) / static_cast<float>(count_);
    return barbAngles(barb_, s, lift_, droop_, kinkIn_, kinkOut_);
}

BarbExtents barbExtents(const BarbPlan& barb, const PropagateSettings& settings) {
    BarbSegments segments(barb, settings);
    const float lambda = segments.segmentLength();
    float along = 0.0f;
    float side = 0.0f;
    for (uint32_t i = 0; i < segments.count(); ++i) {
        const BarbAngles a = segments.next();
        const float inVane = std::cos(a.elevation) * lambda;
        along += inVane * std::cos(a.theta);
        side += inVane * std::sin(a.theta);
    }
    // A strong bend can carry the tip across the shaft, hence the absolute value; `along` keeps
    // its sign.
    return {along, std::fabs(side)};
}

Vec3f barbSideDirection(const BarbPlan& barb, const ShaftFrameSample& at) {
    if (barb.side != 0)
        return at.binormal * static_cast<float>(barb.side);
    return at.binormal * std::cos(barb.phase) + at.normal * std::sin(barb.phase);
}

void buildBarbPoints(const BarbPlan& barb, const ShaftFrameSample& at,
                     const PropagateSettings& settings, Vec3f* out) {
    const Vec3f side = barbSideDirection(barb, at);
    BarbSegments segments(barb, settings);
    const float lambda = segments.segmentLength();
    Vec3f p = at.position;
    out[0] = p;
    for (uint32_t i = 1; i <= segments.count(); ++i) {
        const BarbAngles a = segments.next();
        const Vec3f inVane = at.tangent * std::cos(a.theta) + side * std::sin(a.theta);
        p += (inVane * std::cos(a.elevation) + at.normal * std::sin(a.elevation)) * lambda;
        out[i] = p;
    }
}

bool gathersSplitGroups(const BarbPlan* barbs, std::size_t count, int32_t groups,
                        float splitAmount) {
    if (count == 0 || !(splitAmount > 0.0f))
        return false;
    // Down barbs come first and count as one group: 3 groups with down barbs leave 2 to gather,
    // while 2 leave 1 and nothing to do.
    const int32_t vaneGroups = barbs[0].isDown ? groups - 1 : groups;
    return vaneGroups >= 2;
}

void gatherSplitGroups(const BarbPlan* barbs, std::size_t count, Vec3f* points, std::size_t slot,
                       Vec3f* snapshot, int32_t segments, float splitAmount) {
    std::copy(points, points + count * slot, snapshot);
    for (std::size_t first = 0; first < count;) {
        std::size_t end = first + 1;
        while (end < count && barbs[end].group == barbs[first].group)
            ++end;
        if (!barbs[first].isDown) {
            // For barbs 4 to 6 this is barb 5, for 4 to 7 barb 6. The middle barb meets its own
            // copy and stays put.
            const Vec3f* middle = snapshot + ((first + end) / 2) * slot;
            for (std::size_t b = first; b < end; ++b) {
                Vec3f* p = points + b * slot;
                // Starts at 1 so that roots stay on the shaft. With 8 segments and splitAmount
                // 0.5, point 4 moves 0.25 of the way and point 8 moves 0.5.
                for (uint32_t i = 1; i < barbs[b].points; ++i) {
                    const float w =
                        static_cast<float>(i) * splitAmount / static_cast<float>(segments);
                    p[i] += (middle[i] - p[i]) * w;
                }
            }
        }
        first = end;
    }
}

} // namespace velloran
