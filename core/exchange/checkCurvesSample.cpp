/*
 * Adds up the vertex counts of one curves sample and compares the sum with the stored points:
 * counts {4, 3} with 9 positions return {2, 7}, with 6 they throw.
 */
#include "exchange/checkCurvesSample.h"

#include "exchange/AlembicError.h"

namespace velloran {

std::pair<uint64_t, uint64_t> checkCurvesSample(const std::vector<Vec3f>& positions,
                                                const std::vector<int32_t>& vertexCounts,
                                                const std::string& label) {
    uint64_t sum = 0;
    for (std::size_t i = 0; i < vertexCounts.size(); ++i) {
        if (vertexCounts[i] < 0)
            throw AlembicError(label + ": curve " + std::to_string(i) +
                               " has a negative vertex count");
        // The sign test has to come first, since the cast would turn -1 into a huge number.
        // Summing in 64 bits keeps many large counts from overflowing.
        sum += static_cast<uint64_t>(vertexCounts[i]);
    }
    if (sum > positions.size())
        throw AlembicError(label + ": the vertex counts add up to " + std::to_string(sum) +
                           " points but the sample holds " + std::to_string(positions.size()));
    return {vertexCounts.size(), sum};
}

} // namespace velloran
