/*
 * Picks the neighbour a strand sticks to and the centre of the span where it does. A draw against
 * the fraction comes first, then the index lookup, the filters and a choice by smallest hash key.
 * Draws depend on strand ids and the seed, and calls share no mutable state.
 */
#include "operators/pickTanglePartner.h"

#include "graph/ScalarField.h"
#include "mesh/PointIndex.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <array>
#include <cstddef>

namespace velloran {

namespace {

// Size of both result buffers, and so the upper limit for pairing.neighbours.
constexpr std::size_t mostNeighbours = 24;
constexpr std::size_t mostAccepted = 6;

// Equal as floats; NaN never matches.
bool sameGroup(const std::vector<float>* values, uint64_t a, uint64_t b) {
    return !values || (*values)[a] == (*values)[b];
}

} // namespace

TangleChoice pickTanglePartner(const TanglePairing& pairing, uint64_t i) {
    const StrandSet& strands = pairing.strands;
    TangleChoice choice;
    if (strands.strandPointCount(i) < 2)
        return choice;
    const std::vector<uint64_t>& ids = strands.ids.get();
    const uint64_t h = hashCombine(ids[i], static_cast<uint64_t>(pairing.seed ^ 0x7A61u));
    // Written as a negation so that a NaN fraction selects nothing.
    if (!(unitFloat(h) < pairing.fraction.atStrand(strands, i)))
        return choice;

    std::array<std::size_t, mostNeighbours> found{};
    std::array<float, mostNeighbours> distancesSquared{};
    const std::size_t count = pairing.index.nearest(pairing.roots[i], pairing.neighbours,
                                                    found.data(), distancesSquared.data());
    const float radiusSquared = pairing.radius * pairing.radius;
    std::size_t accepted = 0;
    uint64_t bestKey = 0;
    for (std::size_t k = 0; k < count && accepted < mostAccepted; ++k) {
        const uint64_t c = pairing.candidates[found[k]];
        // Strand i can be among its own results, so asking for 7 may leave 6 others.
        if (c == i || !(distancesSquared[k] <= radiusSquared) || strands.strandPointCount(c) < 2 ||
            !sameGroup(pairing.clumps, c, i) || !sameGroup(pairing.regions, c, i))
            continue;
        ++accepted;
        const uint64_t key = hashCombine(h, ids[c]);
        // The sign test lets the first accepted candidate in whatever its key; on equal keys the
        // earlier one stays.
        if (choice.partner < 0 || key < bestKey) {
            choice.partner = static_cast<int64_t>(c);
            bestKey = key;
        }
    }
    if (choice.partner < 0)
        return choice;
    // The finaliser of hashMix(h) + 2 G, which is hashMix of hashMix(h) + G.
    choice.spanRandom = unitFloat(hashMix(hashMix(h) + 0x9E3779B97F4A7C15ull));
    // Spans from 0.2 to 0.8 with a draw of 0.5 give 0.5.
    choice.centre = pairing.spanLow + choice.spanRandom * (pairing.spanHigh - pairing.spanLow);
    return choice;
}

} // namespace velloran
