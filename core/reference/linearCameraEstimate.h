#pragma once

#include "reference/PinholeCamera.h"
#include "reference/ResectionProblem.h"

namespace velloran {

// A camera with a free focal length straight from the pairs: the normalised direct linear
// transform, decomposed for square pixels, no skew and the principal point at the problem's
// centre, turned so that the mesh points' centroid lies in front. False, with `camera` to be
// ignored, for coinciding points, a degenerate or mirrored projection, or a non-finite result.
bool linearCameraEstimate(const ResectionProblem& problem, PinholeCamera& camera);

} // namespace velloran
