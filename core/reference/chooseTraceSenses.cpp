/*
 * Picks one of two opposing traces for each root so that neighbouring roots lean alike, without
 * letting a clear score be overruled easily. The scores give a first choice, then a fixed number
 * of sweeps adds the agreement with neighbours, whose lists are built once from the positions. All
 * arrays in the input are indexed by root and must be as long as positions.
 */
#include "reference/chooseTraceSenses.h"

#include <algorithm>
#include <utility>

namespace velloran {

namespace {

// The nearest (up to 6) other roots closer than `reach`, nearest first, ties by index.
std::vector<std::vector<uint32_t>> neighboursOf(const std::vector<Vec3f>& positions, float reach) {
    const std::size_t n = positions.size();
    std::vector<std::vector<uint32_t>> out(n);
    std::vector<std::pair<float, uint32_t>> ranked;
    ranked.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        ranked.clear();
        for (std::size_t j = 0; j < n; ++j)
            if (j != i)
                ranked.emplace_back(length(positions[j] - positions[i]), static_cast<uint32_t>(j));
        // A partial sort orders just the entries that are kept. The distance limit is applied
        // afterwards, so a list may be shorter than 6 or empty, and being a neighbour need not be
        // mutual.
        const std::size_t keep = std::min<std::size_t>(6, ranked.size());
        std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(keep),
                          ranked.end());
        for (std::size_t k = 0; k < keep; ++k)
            if (ranked[k].first < reach)
                out[i].push_back(ranked[k].second);
    }
    return out;
}

// The neighbour list must not be empty, or the division gives NaN.
float meanAgreement(const Vec3f& tilt, const std::vector<uint32_t>& neighbours,
                    const std::vector<Vec3f>& chosen) {
    float sum = 0.0f;
    for (const uint32_t j : neighbours)
        sum += dot(tilt, chosen[j]);
    return sum / static_cast<float>(neighbours.size());
}

} // namespace

std::vector<uint8_t> chooseTraceSenses(const TraceSenses& senses, float spacing) {
    const std::size_t n = senses.positions.size();
    std::vector<uint8_t> choice(n), next(n);
    for (std::size_t k = 0; k < n; ++k)
        choice[k] = senses.scoreB[k] > senses.scoreA[k];
    const auto neighbours = neighboursOf(senses.positions, 3.0f * spacing);
    std::vector<Vec3f> chosen(n);
    for (int sweep = 0; sweep < 6; ++sweep) {
        // The tilts are frozen before the sweep and results go to next, so the outcome does not
        // depend on root order.
        for (std::size_t k = 0; k < n; ++k)
            chosen[k] = choice[k] ? senses.tiltB[k] : senses.tiltA[k];
        for (std::size_t k = 0; k < n; ++k) {
            float vA = senses.scoreA[k], vB = senses.scoreB[k];
            if (!neighbours[k].empty()) {
                vA += 0.6f * meanAgreement(senses.tiltA[k], neighbours[k], chosen);
                vB += 0.6f * meanAgreement(senses.tiltB[k], neighbours[k], chosen);
            }
            // With scores 0.5 and 0.4 and agreements -0.5 and 0.5, vA is 0.2 and vB is 0.7, so B
            // wins despite its lower score. Equal values go to A.
            next[k] = vB > vA;
        }
        std::swap(choice, next);
    }
    return choice;
}

} // namespace velloran
