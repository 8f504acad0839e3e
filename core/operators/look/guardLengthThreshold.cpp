/*
 * Finds the guard hair length by measuring the shown strands in parallel and then selecting one
 * rank from the lengths, without sorting them fully.
 */
#include "operators/look/guardLengthThreshold.h"

#include "graph/previewStrands.h"
#include "operators/quantizeRelative.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace velloran {

float guardLengthThreshold(const StrandSet& strands, float guards, double lengthScale) {
    const std::vector<uint64_t> shown = shownStrandIndices(strands);
    if (shown.empty())
        return 0.0f;
    std::vector<float> lengths(shown.size());
    parallelFor(
        0, shown.size(),
        [&](std::size_t k) {
            lengths[k] =
                polylineLength(strands.strandPoints(shown[k]), strands.strandPointCount(shown[k]));
        },
        256);
    const double n = static_cast<double>(lengths.size());
    // With 10 strands and a share of 0.25, 7.5 floors to 7, leaving the three longest from index 7
    // on.
    const double below = std::floor((1.0 - static_cast<double>(guards)) * n);
    // A share of 0 lands here, as there is no element n to select. The negated test also catches a
    // NaN share before it is cast to an index.
    if (!(below < n))
        return std::numeric_limits<float>::infinity();
    const auto k = static_cast<std::size_t>(std::max(below, 0.0));
    // A NaN length (from broken points) must not break the ordering the selection relies on.
    const auto nanLast = [](float a, float b) {
        return a < b || (!std::isnan(a) && std::isnan(b));
    };
    std::nth_element(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(k),
                     lengths.end(), nanLast);
    return quantizeRelative(lengths[k], lengthScale);
}

} // namespace velloran
