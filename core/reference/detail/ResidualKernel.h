#pragma once

#include "reference/Mat3d.h"
#include "reference/ResectionProblem.h"

#include <span>
#include <vector>

namespace velloran::detail {

// The mesh points and observations of a problem in columns, so that the residual loops, which
// take nearly all of a camera solve, run two points at a time. Same arithmetic, in the same
// order, as ResectionProblem::residuals, so the residuals have the same bits.
class ResidualKernel {
public:
    explicit ResidualKernel(const ResectionProblem& problem);

    std::size_t residualCount() const { return 2 * x_.size(); }

    // Turns every mesh point by `rotation`, without the translation, for project.
    void rotate(const Mat3d& rotation);
    // The residuals, interleaved x and y per pair, of the last turned points moved by
    // `translation` and seen with focal length `focalPx`.
    void project(const Vec3d& translation, double focalPx, std::span<double> out) const;
    void residuals(const PinholeCamera& camera, std::span<double> out);

private:
    std::vector<double> x_, y_, z_, imageX_, imageY_;
    std::vector<double> turnedX_, turnedY_, turnedZ_;
    double centerX_;
    double centerY_;
    double penalty_;
};

} // namespace velloran::detail
