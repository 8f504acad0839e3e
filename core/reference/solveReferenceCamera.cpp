/*
 * Solves a camera from photo and mesh landmarks, then optionally looks for pairs that disagree
 * with the rest. Input checks come first, and each failed check returns with a status text and
 * `solved` still false. The full solve supplies the camera, residuals and projected points. The
 * outlier search reuses that result as its starting point and changes nothing but the outlier
 * flags.
 */
#include "reference/solveReferenceCamera.h"

#include "reference/PinholeCamera.h"
#include "reference/resectCamera.h"

#include <algorithm>
#include <cmath>

namespace velloran {
namespace {

constexpr std::size_t minimumPairs = 4;
// With fewer pairs than this the focal length is held at the caller's guess.
constexpr std::size_t pairsForFocal = 6;
// The outlier pass needs a pair to leave out and still keep the fixed-focal minimum.
constexpr std::size_t outlierPassMinimum = 5;

// `count` must not exceed the size of either side, as both are indexed up to it.
std::vector<PointPair> pointPairs(const MarkerPairs& landmarks, std::size_t count) {
    std::vector<PointPair> pairs(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Vec3f& photo = landmarks.sides[0][i].position;
        const Vec3f& mesh = landmarks.sides[1][i].position;
        pairs[i] = {photo.x, photo.y, {mesh.x, mesh.y, mesh.z}};
    }
    return pairs;
}

// The error of the pair left out of a solve with the others, or its residual of the full solve
// when that cannot be measured.
double leftOutError(const std::vector<PointPair>& pairs, const std::vector<std::size_t>& remaining,
                    std::size_t position, const ResectionOptions& options, double fallback) {
    std::vector<PointPair> others;
    others.reserve(remaining.size() - 1);
    for (std::size_t q = 0; q < remaining.size(); ++q)
        if (q != position)
            others.push_back(pairs[remaining[q]]);
    const ResectionResult solve = resectCamera(others, options);
    const PointPair& pair = pairs[remaining[position]];
    double x = 0.0;
    double y = 0.0;
    // A failed solve, or a point that does not project, gives no error to measure, so the fallback
    // stands in.
    if (!solve.ok || !projectPoint(solve.rotation, solve.position, solve.focalPx,
                                   options.imageWidth, options.imageHeight, pair.meshPoint, x, y))
        return fallback;
    return std::hypot(x - pair.imageX, y - pair.imageY);
}

// Removes the worst pair one at a time and solves again, since one bad pair can raise the errors
// of good ones. `options` is a copy, so the caller's settings stay as they are.
void flagOutliers(const std::vector<PointPair>& pairs, ResectionOptions options,
                  const ResectionResult& full, CameraSolve& solve) {
    options.focalPx = full.focalPx;
    // The solves with a pair left out may have only 4 pairs, too few to solve the focal length, so
    // that of the full solve is held.
    options.fixedFocal = true;
    options.hasPrior = true;
    options.priorRotation = full.rotation;
    options.priorPosition = full.position;
    std::vector<std::size_t> remaining(pairs.size());
    for (std::size_t i = 0; i < remaining.size(); ++i)
        remaining[i] = i;
    // Stops at 4 remaining pairs, so 6 pairs can lose at most 2.
    while (remaining.size() >= outlierPassMinimum) {
        std::vector<double> errors(remaining.size());
        // `p` counts within the remaining pairs, while the residuals keep the original numbering;
        // remaining[p] translates.
        for (std::size_t p = 0; p < remaining.size(); ++p)
            errors[p] = leftOutError(pairs, remaining, p, options, full.residuals[remaining[p]]);
        const std::vector<bool> flags = landmarkOutliers(errors, options.imageWidth);
        const std::size_t worst = static_cast<std::size_t>(
            std::max_element(errors.begin(), errors.end()) - errors.begin());
        // When even the largest error is within the threshold, no other pair can be flagged.
        if (!flags[worst])
            return;
        // Must come before the erase, which shifts the entries that `worst` indexes.
        solve.outliers[remaining[worst]] = true;
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(worst));
    }
}

} // namespace

std::vector<bool> landmarkOutliers(const std::vector<double>& residuals, double width) {
    std::vector<bool> flags(residuals.size(), false);
    if (residuals.size() < 2)
        return flags;
    std::vector<double> sorted = residuals;
    std::sort(sorted.begin(), sorted.end());
    // For an even number this is the upper of the two middle values.
    const double median = sorted[sorted.size() / 2];
    // Residuals 1, 2, 2 and 40 in a photo 1000 wide give max(3, 5, 5) = 5, so only the last is
    // flagged.
    const double threshold = std::max({3.0, width / 200.0, 2.5 * median});
    for (std::size_t i = 0; i < residuals.size(); ++i)
        flags[i] = residuals[i] > threshold;
    return flags;
}

CameraSolve solveReferenceCamera(const MarkerPairs& landmarks, double width, double height,
                                 double focalGuess, bool fixFocal, const ReferenceCamera* prior,
                                 bool rejectOutliers) {
    CameraSolve solve;
    const std::size_t n = landmarks.pairCount();
    solve.pairCount = n;
    // Written as a negation so that NaN sizes are rejected too.
    if (!(width > 0.0 && height > 0.0)) {
        solve.status = "the photo's size is unknown";
        return solve;
    }
    // Five pairs hold the focal length even when `fixFocal` is false.
    const bool held = fixFocal || n < pairsForFocal;
    if (n < minimumPairs) {
        solve.status = std::to_string(minimumPairs) + " landmark pairs line the camera up (" +
                       std::to_string(n) + " placed)";
        return solve;
    }
    // A guess is required only when it will be held; otherwise it is passed on to the solver as it
    // is.
    if (held && !(focalGuess > 0.0)) {
        solve.status = "the focal length is unknown: place " + std::to_string(pairsForFocal) +
                       " pairs to solve it";
        return solve;
    }
    const std::vector<PointPair> pairs = pointPairs(landmarks, n);
    ResectionOptions options;
    options.imageWidth = width;
    options.imageHeight = height;
    options.focalPx = focalGuess;
    options.fixedFocal = held;
    options.hasPrior = prior != nullptr;
    if (prior) {
        options.priorRotation = prior->rotation;
        options.priorPosition = prior->position;
    }
    options.iterations = 200;
    const ResectionResult full = resectCamera(pairs, options);
    if (!full.ok) {
        // The solver's own message wins over the general text.
        solve.status = full.message.empty() ? "the camera could not be solved" : full.message;
        return solve;
    }
    solve.solved = true;
    solve.focalSolved = !held;
    solve.camera.rotation = full.rotation;
    solve.camera.position = full.position;
    solve.camera.focalPx = full.focalPx;
    solve.camera.imageWidth = width;
    solve.camera.imageHeight = height;
    solve.rmsError = full.rmsError;
    solve.residuals = full.residuals;
    solve.projected.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // projectPoint leaves (-1, -1) for a point that is not in front.
        double x = -1.0;
        double y = -1.0;
        projectPoint(full.rotation, full.position, full.focalPx, width, height, pairs[i].meshPoint,
                     x, y);
        solve.projected[i] = {x, y};
    }
    // The flags need their full size before flagOutliers writes to them by pair index.
    solve.outliers.assign(n, false);
    if (rejectOutliers)
        flagOutliers(pairs, options, full, solve);
    return solve;
}

} // namespace velloran
