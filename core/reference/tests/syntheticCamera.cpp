/*
 * Builds scenes with a known camera and exact point pairs for the camera tests. Points are laid
 * out in camera space, where their depths can be chosen, carried back into mesh space and then
 * projected to get the image side of each pair. One scene has a camera along the axes and is
 * checked to survive conversion to float, the other is tilted. Helpers turn a scene into a solver
 * problem or into landmarks and compare rotations.
 */
#include "syntheticCamera.h"

#include "reference/lookAtCamera.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace velloran::testkit {
namespace {

// Depths d with 3000 / d a whole number and d a short binary fraction, so that projections of
// points with short binary coordinates are exact in single precision.
constexpr std::array<double, 4> depths = {5.859375, 6.0, 6.25, 7.5};

// Points in camera space (x right, y down, z forward) on the near cap of the sphere of radius 3
// around (0, 0, 8), lateral coordinates rounded to 1/256.
std::vector<Vec3d> capPoints(std::size_t count) {
    std::vector<Vec3d> points;
    for (std::size_t k = 0; k < count; ++k) {
        // The depths repeat after four points, so even a small scene is not flat.
        const double z = depths[k % depths.size()];
        // Radius of the circle where the sphere meets depth z: at z = 6 it is sqrt(9 - 4), about
        // 2.236. A depth more than 3 from 8 would make the root negative.
        const double ring = std::sqrt(9.0 - (8.0 - z) * (8.0 - z));
        // Each point turns about 137.5 degrees further, so points that share a depth still land in
        // different directions.
        const double angle = 2.399963229728653 * static_cast<double>(k);
        const auto rounded = [](double v) { return std::round(v * 256.0) / 256.0; };
        points.push_back({rounded(ring * std::cos(angle)), rounded(ring * std::sin(angle)), z});
    }
    return points;
}

SyntheticScene sceneOf(const PinholeCamera& camera, std::size_t count) {
    SyntheticScene scene;
    scene.camera = camera;
    scene.pose = poseFromCamera(camera);
    const Mat3d back = transpose(camera.rotation);
    for (const Vec3d& c : capPoints(count)) {
        // Undoes camera = rotation * mesh + translation. The transpose of a rotation is its
        // inverse, and the translation has to be taken off first.
        const Vec3d mesh = multiply(back, c - camera.translation);
        PointPair pair;
        pair.meshPoint = mesh;
        // Projecting with the pose derived from the camera, rather than from the camera-space
        // point, keeps the pairs consistent with the pose that the tests compare against.
        if (!projectPoint(scene.pose.rotation, scene.pose.position, camera.focalPx, photoWidth,
                          photoHeight, mesh, pair.imageX, pair.imageY))
            throw std::logic_error("a fixture point is behind the camera");
        scene.pairs.push_back(pair);
    }
    return scene;
}

// True when a round trip through float gives the same double back.
bool exactInFloat(double v) { return static_cast<double>(static_cast<float>(v)) == v; }

} // namespace

SyntheticScene axisAlignedScene(std::size_t count) {
    PinholeCamera camera;
    // With only 0, 1 and -1 as entries the rotation just swaps axes and signs, so it adds no
    // rounding.
    camera.rotation = {{{0.0, 1.0, 0.0}, {0.0, 0.0, -1.0}, {-1.0, 0.0, 0.0}}};
    // Places the camera at (7.5, 0.25, 1.5) in mesh space, which gives the translation (-0.25,
    // 1.5, 7.5).
    camera.translation = -multiply(camera.rotation, Vec3d{7.5, 0.25, 1.5});
    camera.focalPx = trueFocal;
    SyntheticScene scene = sceneOf(camera, count);
    // landmarksOf casts these values to float. A changed depth, focal length or photo size that
    // makes them inexact fails here instead of as a small error in some solve.
    for (const PointPair& pair : scene.pairs)
        if (!exactInFloat(pair.imageX) || !exactInFloat(pair.imageY) ||
            !exactInFloat(pair.meshPoint.x) || !exactInFloat(pair.meshPoint.y) ||
            !exactInFloat(pair.meshPoint.z))
            throw std::logic_error("the axis-aligned fixture is not exact in single precision");
    return scene;
}

SyntheticScene obliqueScene(std::size_t count) {
    // No exactness check here, since a tilted rotation does not give short binary fractions.
    return sceneOf(lookAtCamera({2.0, 3.0, 6.0}, {0.1, -0.2, 0.3}, 0.3, trueFocal), count);
}

ResectionProblem problemOf(const SyntheticScene& scene, double behindPenalty) {
    ResectionProblem problem;
    problem.pairs = scene.pairs;
    // The principal point is the centre of the photo.
    problem.centerX = photoWidth / 2;
    problem.centerY = photoHeight / 2;
    problem.behindPenalty = behindPenalty;
    return problem;
}

MarkerPairs landmarksOf(const std::vector<PointPair>& pairs) {
    MarkerPairs landmarks;
    for (const PointPair& pair : pairs) {
        // The two sides are matched by index, so both points of a pair are added in the same pass.
        landmarks.add(0,
                      photoPoint(static_cast<float>(pair.imageX), static_cast<float>(pair.imageY)));
        MarkerPoint mesh;
        mesh.position = {static_cast<float>(pair.meshPoint.x), static_cast<float>(pair.meshPoint.y),
                         static_cast<float>(pair.meshPoint.z)};
        landmarks.add(1, mesh);
    }
    return landmarks;
}

// Compares entry by entry and returns the largest absolute difference, 0 for equal matrices.
double largestDifference(const Mat3d& a, const Mat3d& b) {
    double largest = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            largest = std::max(largest, std::abs(a[i][j] - b[i][j]));
    return largest;
}

} // namespace velloran::testkit
