#pragma once

#include "reference/Mat3d.h"
#include "reference/ResectionProblem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

struct ResectionOptions {
    double imageWidth = 0.0; // photo size in pixels; the principal point is its centre
    double imageHeight = 0.0;
    // The focal length in pixels to keep when fixed, else a guess used when above 0.
    double focalPx = 0.0;
    bool fixedFocal = false;
    // A previous camera to start from, in the stored pose convention.
    bool hasPrior = false;
    Mat3d priorRotation = identityMat3d();
    Vec3d priorPosition;
    int32_t iterations = 200; // limit of the second refinement pass
};

struct ResectionResult {
    bool ok = false;
    std::string message; // why not, when not ok
    // The camera in the stored pose convention: columns right, up and backward in mesh space.
    Mat3d rotation = identityMat3d();
    Vec3d position;
    double focalPx = 0.0;
    double rmsError = 0.0;         // pixels
    std::vector<double> residuals; // reprojection distance of every pair, pixels
};

// The pairs a camera needs: 4 with the focal length fixed, 6 otherwise.
int minimumPairCount(bool fixedFocal);

// The camera that took the photo, from point pairs: checked input, candidates from a linear
// estimate, the prior and cameras around the mesh, each refined briefly, the six best fully;
// the best that sees every point in front wins. Bad input never throws: `ok` is false and
// `message` one sentence saying why. Pure; may run on several threads at once.
ResectionResult resectCamera(const std::vector<PointPair>& pairs, const ResectionOptions& options);

} // namespace velloran
