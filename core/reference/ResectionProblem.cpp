/*
 * Measures how far each mesh point, projected through a trial camera, lands from its clicked
 * pixel. Residuals and allInFront share one camera transform and depth threshold, so allInFront is
 * true exactly when no pair takes the penalty.
 */
#include "reference/ResectionProblem.h"

namespace velloran {
namespace {

Vec3d cameraPoint(const PinholeCamera& camera, const Vec3d& point) {
    return multiply(camera.rotation, point) + camera.translation;
}

} // namespace

std::vector<double> ResectionProblem::residuals(const PinholeCamera& camera) const {
    std::vector<double> out(2 * pairs.size());
    residuals(camera, out);
    return out;
}

void ResectionProblem::residuals(const PinholeCamera& camera, std::span<double> out) const {
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const PointPair& pair = pairs[i];
        const Vec3d c = cameraPoint(camera, pair.meshPoint);
        // The negated test also catches a NaN depth, and skipping the pair avoids dividing by a
        // zero or tiny z.
        if (!(c.z > 1e-12)) {
            out[2 * i] = behindPenalty;
            out[2 * i + 1] = behindPenalty;
            continue;
        }
        // With focalPx 1000, c = (0.1, 0, 2), centerX 500 and imageX 540 this is 50 + 500 - 540 =
        // 10.
        out[2 * i] = camera.focalPx * c.x / c.z + centerX - pair.imageX;
        out[2 * i + 1] = camera.focalPx * c.y / c.z + centerY - pair.imageY;
    }
}

bool ResectionProblem::allInFront(const PinholeCamera& camera) const {
    for (const PointPair& pair : pairs)
        if (!(cameraPoint(camera, pair.meshPoint).z > 1e-12))
            return false;
    return true;
}

} // namespace velloran
