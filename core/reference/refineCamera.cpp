#include "reference/refineCamera.h"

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

// The residual buffers of one refinement, allocated once per call.
struct Workspace {
    explicit Workspace(std::size_t residualCount, std::size_t parameterCount)
        : residuals(residualCount), trial(residualCount), plus(residualCount), minus(residualCount),
          jacobian(residualCount * parameterCount) {}

    std::vector<double> residuals;
    std::vector<double> trial;
    std::vector<double> plus;
    std::vector<double> minus;
    std::vector<double> jacobian; // row-major, one row per residual
};

void numericJacobian(const ResectionProblem& problem, const PinholeCamera& camera, bool fixedFocal,
                     std::size_t parameterCount, Workspace& work) {
    const double scale = std::max(length(camera.translation), 1.0);
    const std::size_t n = work.residuals.size();
    for (std::size_t k = 0; k < parameterCount; ++k) {
        const double h = k >= 3 && k <= 5 ? 1e-6 * scale : 1e-6;
        std::array<double, maxParameters> step{};
        step[k] = h;
        problem.residuals(stepCamera(camera, {step.data(), parameterCount}, fixedFocal), work.plus);
        step[k] = -h;
        problem.residuals(stepCamera(camera, {step.data(), parameterCount}, fixedFocal),
                          work.minus);
        for (std::size_t i = 0; i < n; ++i)
            work.jacobian[i * parameterCount + k] = (work.plus[i] - work.minus[i]) / (2.0 * h);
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
    Workspace work(2 * problem.pairs.size(), p);
    PinholeCamera current = start;
    problem.residuals(current, work.residuals);
    cost = sumOfSquares(work.residuals);
    const std::size_t n = work.residuals.size();
    double lambda = -1.0;
    for (int iteration = 0; iteration < iterations; ++iteration) {
        numericJacobian(problem, current, fixedFocal, p, work);
        std::array<double, maxParameters * maxParameters> a{};
        std::array<double, maxParameters> g{};
        for (std::size_t i = 0; i < n; ++i) {
            const double* row = &work.jacobian[i * p];
            for (std::size_t j = 0; j < p; ++j) {
                g[j] += row[j] * work.residuals[i];
                for (std::size_t k = 0; k < p; ++k)
                    a[j * p + k] += row[j] * row[k];
            }
        }
        if (iteration == 0) {
            double largest = 0.0;
            for (std::size_t k = 0; k < p; ++k)
                largest = std::max(largest, a[k * p + k]);
            lambda = 0.001 * std::max(largest, 1e-12);
        }
        bool accepted = false;
        for (int attempt = 0; attempt < triesPerIteration && !accepted; ++attempt) {
            std::array<double, maxParameters* maxParameters> b = a;
            std::array<double, maxParameters> rhs{};
            std::array<double, maxParameters> delta{};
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
            problem.residuals(trial, work.trial);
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
