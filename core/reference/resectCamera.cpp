/*
 * Solves for the camera by starting a local refinement from many places, because a single start
 * can settle in a wrong minimum. The input checks run first, since the later steps divide by the
 * pair count and the image width and need points with real spread. One problem description,
 * holding the pairs and the image centre, is then shared by candidate building, both refinement
 * passes and the final error report. Costs from the first pass decide only which cameras reach the
 * second, where the winner is chosen.
 */
#include "reference/resectCamera.h"

#include "reference/linearCameraEstimate.h"
#include "reference/lookAtCamera.h"
#include "reference/refineCamera.h"
#include "reference/searchDirections.h"
#include "reference/symmetricEigen.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace velloran {
namespace {

// Kept low because this pass runs on every candidate: four per direction and focal length, plus
// the linear and prior ones.
constexpr int firstPassIterations = 25;
constexpr std::size_t secondPassCameras = 6;

// A survivor of the first refinement pass.
struct ScoredCamera {
    // The sum of squared residuals after the first pass, used for ranking.
    double cost = 0.0;
    PinholeCamera camera;
};

// Like the other checks here, returns nothing when the input passes, else the sentence that
// becomes the result's message.
std::optional<std::string> countProblem(std::size_t count, bool fixedFocal) {
    const int minimum = minimumPairCount(fixedFocal);
    if (count >= static_cast<std::size_t>(minimum))
        return std::nullopt;
    return "needs at least " + std::to_string(minimum) + " point pairs" +
           (fixedFocal ? " with the focal length fixed" : " (4 with the focal length fixed)") +
           "; got " + std::to_string(count);
}

bool finitePair(const PointPair& pair) {
    return std::isfinite(pair.imageX) && std::isfinite(pair.imageY) &&
           std::isfinite(pair.meshPoint.x) && std::isfinite(pair.meshPoint.y) &&
           std::isfinite(pair.meshPoint.z);
}

// Needs at least one pair, which the count check ensures before this is called.
Vec3d meshCentroid(const std::vector<PointPair>& pairs) {
    Vec3d sum;
    for (const PointPair& pair : pairs)
        sum = sum + pair.meshPoint;
    return sum / static_cast<double>(pairs.size());
}

// Measures the standard deviation of the mesh points along their three principal axes, reading the
// eigenvalues as ascending. Spreads of 1, 50 and 100 count as a plane, since 1 < 0.02 * 100, and
// are refused only when the focal length is free.
std::optional<std::string> spreadProblem(const std::vector<PointPair>& pairs, bool fixedFocal) {
    const Vec3d c = meshCentroid(pairs);
    std::vector<double> covariance(9, 0.0);
    for (const PointPair& pair : pairs) {
        const Vec3d d = pair.meshPoint - c;
        const std::array<double, 3> e = {d.x, d.y, d.z};
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                covariance[i * 3 + j] += e[i] * e[j];
    }
    for (double& value : covariance)
        value /= static_cast<double>(pairs.size());
    const std::vector<double> values = symmetricEigen(covariance, 3).values;
    std::array<double, 3> spread{};
    // Rounding can leave the eigenvalue of a flat set slightly negative, and its square root would
    // be NaN.
    for (std::size_t k = 0; k < 3; ++k)
        spread[k] = std::sqrt(std::max(values[k], 0.0));
    if (!(spread[2] > 0.0))
        return "the points on the mesh are all the same point";
    if (spread[1] < 0.0001 * spread[2])
        return "the points on the mesh lie on a line: pick points spread over the mesh";
    if (spread[0] < 0.02 * spread[2] && !fixedFocal)
        return "the points on the mesh lie on one plane, which cannot fix the focal length: "
               "pick points at different depths, or fix the focal length";
    // Distances are taken from the first pair alone, which is enough to tell whether all image
    // points coincide to within a pixel.
    const PointPair& first = pairs.front();
    double photoSpread = 0.0;
    for (const PointPair& pair : pairs)
        photoSpread = std::max(photoSpread,
                               std::hypot(pair.imageX - first.imageX, pair.imageY - first.imageY));
    if (photoSpread < 1.0)
        return "the points on the image are all the same point";
    return std::nullopt;
}

// The order matters: the spread check divides by the pair count and reads the first pair, and a
// single NaN would spoil its covariance. The negated comparisons also turn away NaN sizes and
// focal lengths.
std::optional<std::string> inputProblem(const std::vector<PointPair>& pairs,
                                        const ResectionOptions& options) {
    if (auto problem = countProblem(pairs.size(), options.fixedFocal))
        return problem;
    if (!(options.imageWidth > 0.0 && options.imageHeight > 0.0))
        return "the image size must be positive";
    if (options.fixedFocal && !(options.focalPx > 0.0))
        return "a fixed focal length must be positive";
    if (!std::all_of(pairs.begin(), pairs.end(), finitePair))
        return "a point is not a finite number";
    return spreadProblem(pairs, options.fixedFocal);
}

std::vector<double> focalLengthsToTry(const ResectionOptions& options) {
    std::vector<double> focals;
    if (options.focalPx > 0.0)
        focals.push_back(options.focalPx);
    if (options.fixedFocal)
        return focals;
    for (double factor : {0.8, 1.8, 4.0}) {
        const double focal = factor * options.imageWidth;
        // Skips a default close to the first entry, which would mostly repeat its work. With a
        // width of 1000 and a guess of 900, 800 lies within 180 and is dropped, leaving 900, 1800
        // and 4000.
        if (!focals.empty() && std::abs(focal - focals.front()) <= 0.2 * focals.front())
            continue;
        focals.push_back(focal);
    }
    return focals;
}

std::vector<PinholeCamera> candidateCameras(const ResectionProblem& problem,
                                            const ResectionOptions& options) {
    std::vector<PinholeCamera> candidates;
    // Refinement leaves a fixed focal length untouched, so each candidate must already carry it;
    // the linear estimate is not given one and is tried only when it is free.
    if (!options.fixedFocal) {
        PinholeCamera linear;
        if (linearCameraEstimate(problem, linear))
            candidates.push_back(linear);
    }
    const std::vector<double> focals = focalLengthsToTry(options);
    if (options.hasPrior)
        for (double focal : focals)
            candidates.push_back(
                cameraFromPose(options.priorRotation, options.priorPosition, focal));
    const Vec3d c = meshCentroid(problem.pairs);
    // Radius of the sphere about the centroid that holds every picked mesh point.
    double radius = 0.0;
    for (const PointPair& pair : problem.pairs)
        radius = std::max(radius, length(pair.meshPoint - c));
    const double width = options.imageWidth;
    // At that distance a length `radius` seen face-on spans 0.35 of the photo's width.
    for (const Vec3d& direction : searchDirections())
        for (double focal : focals) {
            // The floor of two radii keeps the eye outside that sphere for short focal lengths.
            // With a width of 1000 and a radius of 10, a focal length of 800 gives about 22.9,
            // while 500 would give 14.3 and is raised to 20.
            const double distance = std::max(focal * radius / (0.35 * width), 2.0 * radius);
            const Vec3d eye = c + direction * distance;
            // Four rolls a quarter turn apart, so that a photo taken sideways or upside down also
            // has a start near its own roll.
            for (int k = 0; k < 4; ++k)
                candidates.push_back(lookAtCamera(eye, c, k * std::numbers::pi / 2.0, focal));
        }
    return candidates;
}

ResectionResult solvedResult(const ResectionProblem& problem, const PinholeCamera& camera) {
    ResectionResult result;
    const std::vector<double> r = problem.residuals(camera);
    const std::size_t count = problem.pairs.size();
    result.residuals.resize(count);
    double squares = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        // The residuals come as x, y per pair. The mean is over pairs, not coordinates: distances
        // of 3 and 4 give sqrt(25 / 2), about 3.54.
        result.residuals[i] = std::hypot(r[2 * i], r[2 * i + 1]);
        squares += result.residuals[i] * result.residuals[i];
    }
    result.rmsError = std::sqrt(squares / static_cast<double>(count));
    const CameraPose pose = poseFromCamera(camera);
    result.rotation = pose.rotation;
    result.position = pose.position;
    result.focalPx = camera.focalPx;
    result.ok = true;
    return result;
}

} // namespace

int minimumPairCount(bool fixedFocal) { return fixedFocal ? 4 : 6; }

ResectionResult resectCamera(const std::vector<PointPair>& pairs, const ResectionOptions& options) {
    if (auto problem = inputProblem(pairs, options)) {
        ResectionResult failed;
        failed.message = std::move(*problem);
        return failed;
    }
    ResectionProblem problem;
    problem.pairs = pairs;
    problem.centerX = options.imageWidth / 2.0;
    problem.centerY = options.imageHeight / 2.0;
    // Scales with the photo so that it outweighs distances inside it: 70000 for 4000 x 3000
    // pixels.
    problem.behindPenalty = 10.0 * (options.imageWidth + options.imageHeight);

    std::vector<ScoredCamera> kept;
    for (const PinholeCamera& candidate : candidateCameras(problem, options)) {
        double cost = 0.0;
        const PinholeCamera refined =
            refineCamera(problem, candidate, options.fixedFocal, firstPassIterations, cost);
        // A NaN cost would break the strict ordering that the sort below relies on.
        if (std::isfinite(cost))
            kept.push_back({cost, refined});
    }
    // Stable, so equal costs keep the candidate order and the result does not depend on the sort's
    // internals.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const ScoredCamera& a, const ScoredCamera& b) { return a.cost < b.cost; });

    double bestCost = std::numeric_limits<double>::infinity();
    PinholeCamera best;
    const std::size_t finalists = std::min(secondPassCameras, kept.size());
    for (std::size_t i = 0; i < finalists; ++i) {
        double cost = 0.0;
        const PinholeCamera refined =
            refineCamera(problem, kept[i].camera, options.fixedFocal, options.iterations, cost);
        // The cheapest camera can still have points behind it, so a dearer one that sees them all
        // is preferred. With an iteration limit of 0 or less the first-pass cameras are compared
        // as they are.
        if (cost < bestCost && problem.allInFront(refined) && refined.focalPx > 0.0) {
            bestCost = cost;
            best = refined;
        }
    }
    // Still infinite when no candidate survived the first pass or no finalist met the conditions
    // above.
    if (std::isinf(bestCost)) {
        ResectionResult failed;
        failed.message = "no camera sees every point in front of it: check that the pairs match";
        return failed;
    }
    return solvedResult(problem, best);
}

} // namespace velloran
