#pragma once

#include "reference/PinholeCamera.h"
#include "reference/ResectionProblem.h"

#include <span>

namespace velloran {

// The camera after a step of the refinement's parameters: the rotation vector step[0..2]
// applied on the left (in camera space), step[3..5] added to the translation and, unless the
// focal length is fixed, the focal length multiplied by exp(step[6]). `step` holds 6 values, 7
// when the focal length is free.
PinholeCamera stepCamera(const PinholeCamera& camera, std::span<const double> step,
                         bool fixedFocal);

// The camera refined by Levenberg-Marquardt on the pairs' reprojection residuals (numeric
// Jacobian by central differences), over at most `iterations` accepted steps; the focal length
// stays exactly as it is when fixed. `cost` receives the sum of squared residuals of the
// returned camera; a limit of 0 or less returns the start camera. Never fails: a step that does
// not lower the cost only raises the damping.
PinholeCamera refineCamera(const ResectionProblem& problem, const PinholeCamera& start,
                           bool fixedFocal, int iterations, double& cost);

} // namespace velloran
