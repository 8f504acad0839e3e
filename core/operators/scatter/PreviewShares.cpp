/*
 * Works out how much of a scatter to place and draw from the expected root count, the preview
 * density and the point budget. The budget may lower the drawn share first; the sample share
 * depends on the root count alone, and the larger of the two is what gets placed. The point limits
 * are then tested on that placed share, not on all the roots.
 */
#include "operators/scatter/PreviewShares.h"

#include "graph/GraphError.h"
#include "operators/scatter/cutMessage.h"
#include "operators/scatter/fixedDecimals.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace velloran {

namespace {

constexpr double fixedSampleStrands = 5000.0;
constexpr double previewPointLimit = 6e7;
constexpr double memoryPointLimit = 4e8;
// Halves with every doubling of the roots past 5000, down to 0.03.
double sampleShare(double expected, bool previewAll) {
    if (previewAll || expected <= fixedSampleStrands)
        return 1.0;
    // 40000 roots are 8 times 5000, so the share is 2^-3 = 0.125; 9999 roots are still below one
    // doubling and give 1.
    const double d = std::exp2(-std::floor(std::log2(expected / fixedSampleStrands)));
    const double least = static_cast<double>(0.03f);
    return d > least ? d : least;
}

} // namespace

PreviewShares previewShares(double expected, int32_t segments, float previewDensity,
                            double pointBudget, bool previewAll, bool* thinnedOut) {
    PreviewShares shares;
    const double totalPoints = static_cast<double>(segments + 1) * expected;
    shares.preview = previewAll ? std::max(previewDensity, 1.0f) : previewDensity;
    if (pointBudget > 0.0 && static_cast<double>(shares.preview) * totalPoints > pointBudget) {
        // 1e6 roots of 9 points are 9e6 points; a budget of 4.5e6 lowers a full preview to 0.5.
        shares.preview = static_cast<float>(pointBudget / totalPoints);
        shares.thinned = true;
    }
    // Stored ahead of the throws below, so the caller learns of it even when this fails.
    if (thinnedOut)
        *thinnedOut = shares.thinned;
    shares.sample = sampleShare(expected, previewAll);
    // The sample can be larger than a preview cut down by the budget, so the placed points may
    // exceed that budget.
    shares.evaluated =
        shares.preview >= 1.0f ? 1.0 : std::max(shares.sample, static_cast<double>(shares.preview));
    const double evaluatedPoints = shares.evaluated * totalPoints;
    const std::string pointsPerStrand = std::to_string(segments + 1);
    // A budget has already lowered the share, so this limit applies only without one, and only
    // when the preview is meant to be a reduced one.
    if (!(pointBudget > 0.0) && previewDensity < 1.0f && evaluatedPoints > previewPointLimit)
        throw GraphError(
            cutMessage("Scatter: the preview would have " +
                       fixedDecimals(evaluatedPoints / 1e6, 0) + "M points (" +
                       fixedDecimals(static_cast<double>(previewDensity) * expected / 1000.0, 0) +
                       "k strands x " + pointsPerStrand +
                       "): lower the preview density, density or the Resample's segments"));
    if (evaluatedPoints > memoryPointLimit)
        throw GraphError(
            cutMessage("Scatter: " + fixedDecimals(evaluatedPoints / 1e6, 0) +
                       "M points (strands x " + pointsPerStrand +
                       ") is more than memory holds: lower the density or the Resample's "
                       "segments"));
    return shares;
}

} // namespace velloran
