#pragma once

#include "reference/PinholeCamera.h"
#include "reference/Vec3d.h"

#include <span>
#include <vector>

namespace velloran {

// A point clicked on a photo (pixels, origin top-left, y down) and the mesh point it shows.
struct PointPair {
    double imageX = 0.0;
    double imageY = 0.0;
    Vec3d meshPoint;
};

// The reprojection residuals of point pairs under a camera with the principal point at
// (centerX, centerY).
struct ResectionProblem {
    std::vector<PointPair> pairs;
    double centerX = 0.0;
    double centerY = 0.0;
    // Both residuals of a point not in front of the camera.
    double behindPenalty = 10000.0;

    // Per pair the projected minus the observed x and y: 2 values per pair, in pair order.
    std::vector<double> residuals(const PinholeCamera& camera) const;
    // The same into `out`, which holds 2 values per pair.
    void residuals(const PinholeCamera& camera, std::span<double> out) const;
    // Whether every pair's depth is above 1e-12; true without pairs.
    bool allInFront(const PinholeCamera& camera) const;
};

} // namespace velloran
