#pragma once

#include "reference/MarkerPairs.h"
#include "reference/PinholeCamera.h"
#include "reference/ResectionProblem.h"

#include <cstddef>
#include <vector>

namespace velloran::testkit {

constexpr double photoWidth = 4000.0;
constexpr double photoHeight = 3000.0;
constexpr double trueFocal = 3000.0;

// A camera of focal length 3000 px over a 4000 x 3000 photo and the point pairs it sees: mesh
// points over the near cap of a sphere, photo points their exact projections.
struct SyntheticScene {
    PinholeCamera camera;
    CameraPose pose;
    std::vector<PointPair> pairs;
};

// The camera looks along -x with its right axis +y and up axis +z, so every mesh and photo
// coordinate is exact in single precision and landmarks lose nothing.
SyntheticScene axisAlignedScene(std::size_t count = 12);
// A camera looking at the sphere from an oblique direction, rolled; exact in double only.
SyntheticScene obliqueScene(std::size_t count = 12);

// The scene's pairs as a problem with the principal point at the photo centre.
ResectionProblem problemOf(const SyntheticScene& scene, double behindPenalty = 10000.0);

// Landmarks of the pairs: photo points on side 0, mesh points on side 1.
MarkerPairs landmarksOf(const std::vector<PointPair>& pairs);

// The largest absolute difference of the entries.
double largestDifference(const Mat3d& a, const Mat3d& b);

} // namespace velloran::testkit
