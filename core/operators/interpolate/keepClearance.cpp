#include "operators/interpolate/keepClearance.h"

#include "mesh/CollisionProbe.h"
#include "mesh/FieldCellMemo.h"
#include "operators/interpolate/ScalpClearance.h"

#include <algorithm>
#include <limits>

namespace velloran {

namespace {

// p moved along prev -> p to distance s from prev; unchanged when it lies on prev.
Vec3f atDistance(const Vec3f& prev, const Vec3f& p, float s) {
    const Vec3f direction = p - prev;
    const float l = length(direction);
    return l > 0.0f ? prev + direction * (s / l) : p;
}

// The previous lift d carried onto the point P0 a segment s from the unlifted previous point:
// its part along the segment kept, the rest faded over the ease length.
Vec3f carriedLift(const Vec3f& P0, const Vec3f& prevOrig, const Vec3f& d, float s, float ease) {
    const Vec3f segment = P0 - prevOrig;
    const Vec3f along = s > 0.0f ? segment * (dot(d, segment) / (s * s)) : Vec3f{0.0f, 0.0f, 0.0f};
    const float fade = ease / (s + ease);
    return P0 + along + (d - along) * fade;
}

class ClearanceMarch {
public:
    ClearanceMarch(const ScalpClearance& clearance, const Vec3f& root, const StrandRoot& location,
                   float h)
        : c_(clearance), margin_(clearance.clearanceMargin * h),
          hint_(clearance.collider.nearestCorner(location, root)) {
        first_.lateralLimit = retry_.lateralLimit = clearance.sideLimit;
        first_.exact = retry_.exact = true;
        first_.looseNormals = retry_.looseNormals = true;
        first_.cells = retry_.cells = &cells_;
    }

    // True when the previous answer proves P still clear: a Lipschitz bound on how far the skin
    // can have come since the point last queried, with a small allowance.
    bool provenClear(const Vec3f& P) const {
        if (!queried_)
            return false;
        const float X = c_.clearanceMargin * 0.001f + length(P - lastQueried_) * 1.0001f;
        return first_.signedDistance - 2.0f * X >= margin_ ||
               first_.clearance - X > c_.clearanceBand;
    }

    // Tests P (kept at distance s from prev); true when it was lifted.
    bool lift(Vec3f& P, const Vec3f& prev, float s) {
        if (provenClear(P))
            return false;
        lastQueried_ = P;
        queried_ = true;
        first_.signedDistance = -std::numeric_limits<float>::infinity();
        first_.clearance = 0.0f;
        if (!push(P, first_))
            return false;
        queried_ = false;
        for (int k = 0; k < 3; ++k) {
            P = atDistance(prev, P, s);
            if (!push(P, retry_))
                break;
        }
        return true;
    }

private:
    bool push(Vec3f& P, CollisionProbe& probe) {
        return c_.collider.pushOut(P, margin_, c_.clearanceReach, c_.clearanceBand, hint_, &probe);
    }

    const ScalpClearance& c_;
    float margin_;
    CollisionHint hint_;
    // Shared by both probes: a retry mostly lands in the cell its push started from.
    FieldCellMemo cells_;
    CollisionProbe first_;
    CollisionProbe retry_;
    bool queried_ = false;
    Vec3f lastQueried_;
};

} // namespace

void keepClearance(const ScalpClearance& clearance, Vec3f* points, std::size_t count,
                   const StrandRoot& location, float h) {
    if (count < 2)
        return;
    ClearanceMarch march(clearance, points[0], location, h);
    const std::size_t stride = count < 18 ? 1 : (count + 14) / 16;
    std::size_t i = 0;
    Vec3f prev = points[0];
    Vec3f prevOrig = points[0];
    bool touched = false;
    bool lastLifted = false;
    bool refining = false;
    std::size_t j = std::min(count - 1, stride);
    std::size_t target = j;
    const auto refine = [&] {
        refining = true;
        j = i + 1;
    };
    while (true) {
        const Vec3f P0 = points[j];
        const float s = length(P0 - prevOrig);
        const bool longSegment = j > i + 1 && s > clearance.clearanceMaxStep;
        if (!refining && lastLifted && longSegment) {
            refine();
            continue;
        }
        const bool touchedBefore = touched;
        Vec3f P = P0;
        if (touched)
            P = atDistance(
                prev, carriedLift(P0, prevOrig, prev - prevOrig, s, clearance.clearanceEase), s);
        const bool lifted = march.lift(P, prev, s);
        touched = touched || lifted;
        if (refining) {
            points[j] = P;
        } else if (lifted && longSegment) {
            touched = touchedBefore;
            refine();
            continue;
        } else if (touched) {
            const Vec3f d = prev - prevOrig;
            const Vec3f e = P - P0;
            const float span = float(j - i);
            for (std::size_t k = i + 1; k < j; ++k)
                points[k] += d + (e - d) * (float(k - i) / span);
            points[j] = P;
        }
        prev = points[j];
        prevOrig = P0;
        i = j;
        lastLifted = lifted;
        if (refining && j < target) {
            ++j;
            continue;
        }
        if (j == count - 1)
            return;
        refining = false;
        j = target = std::min(count - 1, j + stride);
    }
}

} // namespace velloran
