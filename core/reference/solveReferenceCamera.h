#pragma once

#include "reference/MarkerPairs.h"
#include "reference/ReferenceCamera.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace velloran {

// The camera of one photo solved from its landmarks, with what the reference window shows.
struct CameraSolve {
    bool solved = false;
    std::string status;        // why not, when not solved
    std::size_t pairCount = 0; // landmark pairs: the smaller side size
    bool focalSolved = false;  // solved (true) or held (false)
    ReferenceCamera camera;
    double rmsError = 0.0;         // pixels
    std::vector<double> residuals; // reprojection error of every pair, pixels
    // Every pair's mesh point in photo pixels; (-1, -1) when it is not in front of the camera.
    std::vector<std::pair<double, double>> projected;
    std::vector<bool> outliers; // the pair does not fit the others
};

// One flag per residual (reprojection errors in pixels of a photo `width` wide): set above the
// largest of 3, width / 200 and 2.5 times the median; never with fewer than 2 residuals.
std::vector<bool> landmarkOutliers(const std::vector<double>& residuals, double width);

// Solves the camera from the landmark pairs (side 0 photo pixels, side 1 mesh points). The focal
// length is held at `focalGuess` when `fixFocal` is set or fewer than 6 pairs exist; `prior`,
// when given, is a previous camera to start from. With `rejectOutliers` the pairs that do not
// fit are flagged by solving again with each left out; the camera stays that of all pairs.
// Never throws for bad input: the reason is in `status`.
CameraSolve solveReferenceCamera(const MarkerPairs& landmarks, double width, double height,
                                 double focalGuess, bool fixFocal, const ReferenceCamera* prior,
                                 bool rejectOutliers);

} // namespace velloran
