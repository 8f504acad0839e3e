/*
 * Blends scattered sample values onto query points: one index is built over the samples, then
 * shared by the parallel queries, each of which writes just its own slot of the result.
 */
#include "mesh/inverseDistanceValues.h"

#include "mesh/PointIndex.h"
#include "strands/parallelFor.h"

#include <array>

namespace velloran {

std::vector<float> inverseDistanceValues(const std::vector<Vec3f>& samplePoints,
                                         const std::vector<float>& sampleValues,
                                         const std::vector<Vec3f>& queryPoints) {
    std::vector<float> values(queryPoints.size(), 0.0f);
    if (samplePoints.empty())
        return values;
    const PointIndex index(samplePoints);
    parallelFor(
        0, queryPoints.size(),
        [&](std::size_t q) {
            std::array<std::size_t, 4> found{};
            std::array<float, 4> distances{};
            const std::size_t count =
                index.nearest(queryPoints[q], found.size(), found.data(), distances.data());
            if (count == 0)
                return;
            // The distances are squared, so this is a radius of 1e-6; the early return also keeps
            // the weights below from dividing by zero.
            if (distances[0] <= 1e-12f) {
                values[q] = sampleValues[found[0]];
                return;
            }
            double weighted = 0.0;
            double weights = 0.0;
            for (std::size_t i = 0; i < count; ++i) {
                // Squared distances 1 and 4 give weights 1 and 0.25, so values 10 and 20 blend to
                // 15 / 1.25 = 12.
                const double w = 1.0 / distances[i];
                weighted += w * sampleValues[found[i]];
                weights += w;
            }
            values[q] = weights > 0.0 ? static_cast<float>(weighted / weights) : 0.0f;
        },
        1024);
    return values;
}

} // namespace velloran
