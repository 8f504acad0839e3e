#include "reference/refineCamera.h"

#include "reference/detail/Double2.h"
#include "reference/detail/ResidualKernel.h"
#include "reference/rotationFromVector.h"
#include "reference/solveLinear.h"
#include "reference/sumOfSquares.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace velloran {
namespace {

constexpr std::size_t maxParameters = 7;
constexpr int triesPerIteration = 12;
constexpr double jacobianStep = 1e-6;
// Jacobian rows hold 8 values, the parameters and then the residual, so that pairs of columns
// load together.
constexpr std::size_t rowStride = 8;

using detail::Double2;
using detail::ResidualKernel;

// The turns of the rotation columns of the Jacobian, +h and -h about each axis: the same for
// every camera, so built once.
const std::array<Mat3d, 6>& jacobianTurns() {
    static const std::array<Mat3d, 6> turns = [] {
        std::array<Mat3d, 6> made;
        for (std::size_t k = 0; k < 3; ++k)
            for (std::size_t sign = 0; sign < 2; ++sign) {
                Vec3d v;
                (k == 0 ? v.x : k == 1 ? v.y : v.z) = sign == 0 ? jacobianStep : -jacobianStep;
                made[2 * k + sign] = rotationFromVector(v);
            }
        return made;
    }();
    return turns;
}

struct Workspace {
    explicit Workspace(std::size_t residualCount)
        : residuals(residualCount), trial(residualCount), plus(residualCount), minus(residualCount),
          jacobian(residualCount * rowStride, 0.0) {}

    std::vector<double> residuals;
    std::vector<double> trial;
    std::vector<double> plus;
    std::vector<double> minus;
    std::vector<double> jacobian; // row-major, rowStride values per residual
};

// Column k of the Jacobian from the residuals of the steps +h and -h; residual counts are even.
void storeColumn(Workspace& work, std::size_t k, double h) {
    const std::size_t n = work.residuals.size();
    const Double2 twice = detail::broadcast2(2.0 * h);
    for (std::size_t i = 0; i < n; i += 2) {
        const Double2 column =
            (detail::load2(&work.plus[i]) - detail::load2(&work.minus[i])) / twice;
        detail::storeLow(&work.jacobian[i * rowStride + k], column);
        detail::storeHigh(&work.jacobian[(i + 1) * rowStride + k], column);
    }
}

// Central differences of the residuals over the step parameters of stepCamera. A translation or
// focal-length step turns the camera by the identity, so those columns reuse the camera's own
// turned points.
void numericJacobian(ResidualKernel& kernel, const PinholeCamera& camera, bool fixedFocal,
                     Workspace& work) {
    const std::array<Mat3d, 6>& turns = jacobianTurns();
    for (std::size_t k = 0; k < 3; ++k) {
        kernel.rotate(multiply(turns[2 * k], camera.rotation));
        kernel.project(camera.translation, camera.focalPx, work.plus);
        kernel.rotate(multiply(turns[2 * k + 1], camera.rotation));
        kernel.project(camera.translation, camera.focalPx, work.minus);
        storeColumn(work, k, jacobianStep);
    }
    kernel.rotate(camera.rotation);
    const double h = jacobianStep * std::max(length(camera.translation), 1.0);
    for (std::size_t k = 3; k < 6; ++k) {
        Vec3d step;
        (k == 3 ? step.x : k == 4 ? step.y : step.z) = h;
        kernel.project(camera.translation + step, camera.focalPx, work.plus);
        kernel.project(camera.translation - step, camera.focalPx, work.minus);
        storeColumn(work, k, h);
    }
    if (!fixedFocal) {
        kernel.project(camera.translation, camera.focalPx * std::exp(jacobianStep), work.plus);
        kernel.project(camera.translation, camera.focalPx * std::exp(-jacobianStep), work.minus);
        storeColumn(work, 6, jacobianStep);
    }
}

using NormalMatrix = std::array<double, maxParameters * maxParameters>;
using ParameterVector = std::array<double, maxParameters>;
// J^T J with one more row and column: slot P of each Jacobian row holds the residual, so
// column P holds J^T r.
using ExtendedMatrix = std::array<double, rowStride * rowStride>;

// Rows 2M and 2M + 1 of the extended matrix from column 2M on, summed over the residuals in
// order, two columns to a register.
template <std::size_t M>
void normalRowPair(const Workspace& work, ExtendedMatrix& extended) {
    constexpr std::size_t pairs = rowStride / 2 - M;
    const std::size_t n = work.residuals.size();
    std::array<Double2, pairs> even;
    std::array<Double2, pairs> odd;
    even.fill(detail::broadcast2(0.0));
    odd.fill(detail::broadcast2(0.0));
    for (std::size_t i = 0; i < n; ++i) {
        const double* row = &work.jacobian[i * rowStride];
        const Double2 b0 = detail::broadcast2(row[2 * M]);
        const Double2 b1 = detail::broadcast2(row[2 * M + 1]);
        // Unrolled so that the sums stay in registers, which -O2 does not do by itself.
#pragma GCC unroll 4
        for (std::size_t q = 0; q < pairs; ++q) {
            const Double2 v = detail::load2(row + 2 * (M + q));
            even[q] = even[q] + b0 * v;
            odd[q] = odd[q] + b1 * v;
        }
    }
    for (std::size_t q = 0; q < pairs; ++q) {
        detail::store2(&extended[2 * M * rowStride + 2 * (M + q)], even[q]);
        detail::store2(&extended[(2 * M + 1) * rowStride + 2 * (M + q)], odd[q]);
    }
}

// J^T J and J^T r, every entry summed over the residuals in order; the upper triangle is
// summed and mirrored, which gives the same bits as summing the lower one.
void normalEquations(Workspace& work, std::size_t p, NormalMatrix& a, ParameterVector& g) {
    const std::size_t n = work.residuals.size();
    for (std::size_t i = 0; i < n; ++i)
        work.jacobian[i * rowStride + p] = work.residuals[i];
    ExtendedMatrix extended{};
    normalRowPair<0>(work, extended);
    normalRowPair<1>(work, extended);
    normalRowPair<2>(work, extended);
    if (p > 6)
        normalRowPair<3>(work, extended);
    for (std::size_t j = 0; j < p; ++j) {
        g[j] = extended[j * rowStride + p];
        for (std::size_t k = j; k < p; ++k)
            a[j * p + k] = a[k * p + j] = extended[j * rowStride + k];
    }
}

} // namespace

PinholeCamera stepCamera(const PinholeCamera& camera, std::span<const double> step,
                         bool fixedFocal) {
    PinholeCamera stepped;
    stepped.rotation = multiply(rotationFromVector({step[0], step[1], step[2]}), camera.rotation);
    stepped.translation = camera.translation + Vec3d{step[3], step[4], step[5]};
    stepped.focalPx = fixedFocal ? camera.focalPx : camera.focalPx * std::exp(step[6]);
    return stepped;
}

PinholeCamera refineCamera(const ResectionProblem& problem, const PinholeCamera& start,
                           bool fixedFocal, int iterations, double& cost) {
    const std::size_t p = fixedFocal ? 6 : 7;
    ResidualKernel kernel(problem);
    Workspace work(kernel.residualCount());
    PinholeCamera current = start;
    kernel.residuals(current, work.residuals);
    cost = sumOfSquares(work.residuals);
    double lambda = -1.0;
    for (int iteration = 0; iteration < iterations; ++iteration) {
        numericJacobian(kernel, current, fixedFocal, work);
        NormalMatrix a{};
        ParameterVector g{};
        normalEquations(work, p, a, g);
        if (iteration == 0) {
            double largest = 0.0;
            for (std::size_t k = 0; k < p; ++k)
                largest = std::max(largest, a[k * p + k]);
            lambda = 0.001 * std::max(largest, 1e-12);
        }
        bool accepted = false;
        for (int attempt = 0; attempt < triesPerIteration && !accepted; ++attempt) {
            NormalMatrix b = a;
            ParameterVector rhs{};
            ParameterVector delta{};
            for (std::size_t k = 0; k < p; ++k) {
                b[k * p + k] = a[k * p + k] + lambda * (a[k * p + k] + 1.0);
                rhs[k] = -g[k];
            }
            if (!solveLinear(std::span<double>(b.data(), p * p), std::span<double>(rhs.data(), p),
                             std::span<double>(delta.data(), p))) {
                lambda *= 10.0;
                continue;
            }
            const PinholeCamera trial = stepCamera(current, {delta.data(), p}, fixedFocal);
            kernel.residuals(trial, work.trial);
            const double trialCost = sumOfSquares(work.trial);
            // Written as the acceptance test so that a NaN cost is never improved on.
            if (!(std::isfinite(trialCost) && trialCost < cost)) {
                lambda *= 4.0;
                continue;
            }
            current = trial;
            work.residuals.swap(work.trial);
            const double decrease = cost - trialCost;
            cost = trialCost;
            lambda = std::max(lambda / 3.0, 1e-15);
            double largestStep = 0.0;
            for (std::size_t k = 0; k < p; ++k)
                largestStep = std::max(largestStep, std::abs(delta[k]));
            if (decrease < (trialCost + 1.0) * 1e-14 || largestStep < 1e-13)
                return current;
            accepted = true;
        }
        if (!accepted)
            return current;
    }
    return current;
}

} // namespace velloran
