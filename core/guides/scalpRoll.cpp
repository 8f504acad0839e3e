/*
 * Walks along a guide and works out how far to turn the cross-section at each point so that it
 * lies against the nearby scalp. Each point's roll starts from the previous one and moves towards
 * the angle given by the closest scalp normal, by a share that falls with distance and with how
 * closely the tube follows that normal. The finished rolls are then smoothed.
 */
#include "guides/scalpRoll.h"

#include "guides/TubeSpec.h"
#include "mesh/ScalpMesh.h"
#include "strands/smoothstep.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velloran {

namespace {

constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;

// The angle moved by whole turns to within half a turn of `near`.
float nearestTurn(float angle, float near) {
    // For angle 3 and near -3 the difference is 0.95 turns, which rounds to 1 and gives about
    // -3.28, so the roll does not swing almost a full turn.
    return angle - twoPi * std::round((angle - near) / twoPi);
}

// Each pass keeps the first value and blends every other with its neighbours (the last one
// with itself), reading the previous pass.
void smoothRoll(std::vector<float>& roll) {
    std::vector<float> previous;
    for (int pass = 0; pass < 2; ++pass) {
        previous = roll;
        const std::size_t n = previous.size();
        for (std::size_t j = 1; j < n; ++j) {
            const float next = j + 1 < n ? previous[j + 1] : previous[j];
            roll[j] = (2.0f * previous[j] + previous[j - 1] + next) / 4.0f;
        }
    }
}

} // namespace

std::vector<float> scalpRoll(const std::vector<Vec3f>& points,
                             const std::vector<StrandFrame>& frames, const TubeSpec& tube,
                             const ScalpMesh& scalp, float scale) {
    const std::size_t n = std::min(points.size(), frames.size());
    std::vector<float> roll(n, 0.0f);
    float previous = 0.0f;
    bool rolled = false;
    for (std::size_t i = 0; i < n; ++i) {
        const float t = n < 2 ? 0.0f : static_cast<float>(i) / static_cast<float>(n - 1);
        const float w = tube.widthAt(t) * scale;
        const float radius = std::max(w, w * tube.aspectAt(t));
        float target = previous;
        float g = 0.0f;
        if (radius > 0.0f) {
            // The search ends at 6 radii, exactly where the distance fade below reaches its end.
            const SurfacePoint found = scalp.closestPoint(points[i], 6.0f * radius);
            const StrandFrame& f = frames[i];
            const Vec3f& m = found.normal;
            const Vec3f p = m - f.tangent * dot(m, f.tangent);
            const float mLength = std::max(length(m), 1e-12f);
            const float pLength = length(p);
            // When the tube runs along the scalp normal, nothing is left across the tangent to
            // define an angle, so the previous roll is carried on.
            if (found.location.face >= 0 && pLength > mLength * 1e-4f) {
                const float d = length(points[i] - found.position);
                const float far = smoothstep(0.0f, 1.0f, (d - 2.0f * radius) / (4.0f * radius));
                // Reaches full strength once the part across the tangent is half the normal's
                // length, which is 30 degrees between tangent and normal.
                const float facing = smoothstep(0.0f, 1.0f, 2.0f * pLength / mLength);
                // The angle is 0 when the scalp normal lies along the binormal, and a quarter turn
                // when it lies against the frame's normal.
                target = nearestTurn(std::atan2(-dot(p, f.normal), dot(p, f.binormal)), previous);
                g = (1.0f - far) * facing;
            }
        }
        roll[i] = previous + (target - previous) * g;
        previous = roll[i];
        rolled = rolled || std::fabs(roll[i]) > 1e-6f;
    }
    if (!rolled)
        return {};
    smoothRoll(roll);
    return roll;
}

} // namespace velloran
