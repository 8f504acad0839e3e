/*
 * Makes random roots in three passes. A serial pass lists hashed candidates triangle by triangle,
 * a parallel pass gives each one a spot and a keep flag, and the kept ones are packed in candidate
 * order. When relaxing, a copy of the random spots is spread out over the rest-pose mesh, so one
 * list of ids serves both layouts. Draws are hashes that start from the seed, with no generator
 * state carried from root to root.
 */
#include "operators/scatter/placeRandomRoots.h"

#include "graph/ScalarField.h"
#include "mesh/ScalpMesh.h"
#include "operators/detail/goldenGamma.h"
#include "operators/scatter/RestPoseMesh.h"
#include "operators/scatter/placedRoots.h"
#include "operators/scatter/relaxBlueNoise.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

using detail::goldenGamma;

constexpr double mostPerTriangle = 5e7;

struct Candidate {
    uint64_t id;
    int32_t triangle;
};

// Serial, so the candidates' order is the same at any thread count.
std::vector<Candidate> candidates(const ScalpMesh& surface, double densityBound, int64_t seed,
                                  double share, bool everyRoot) {
    std::vector<Candidate> out;
    const double expected = surface.restArea() * densityBound * (everyRoot ? 1.0 : share);
    out.reserve(static_cast<std::size_t>(std::floor(std::max(expected, 0.0) * 1.1)) + 16);
    const uint64_t s = hashMix(static_cast<uint64_t>(seed));
    const auto triangles = static_cast<int32_t>(surface.triangles().size());
    for (int32_t i = 0; i < triangles; ++i) {
        const uint64_t g = hashCombine(s, static_cast<uint64_t>(i));
        const double h = static_cast<double>(surface.restTriangleArea(i)) * densityBound;
        // Written as a negation so that a NaN is skipped along with empty triangles and a zero
        // bound.
        if (!(h > 0.0))
            continue;
        // An expected 2.3 roots gives 2, and a third when the triangle's draw falls below 0.3, so
        // the count is right on average.
        auto n = static_cast<uint64_t>(std::floor(std::min(h, mostPerTriangle)));
        if (unitFloat(hashMix(g)) < static_cast<float>(h - static_cast<double>(n)))
            ++n;
        for (uint64_t j = 0; j < n; ++j) {
            const uint64_t id = hashCombine(g, j);
            // The draw depends on the id alone, so raising the share from 0.25 to 0.5 keeps the
            // roots already made and adds others.
            if (!everyRoot && !(share > unitFloat(hashMix(id))))
                continue;
            out.push_back({id, i});
        }
    }
    return out;
}

StrandRoot randomSpot(uint64_t id, int32_t triangle) {
    const uint64_t a = hashMix(id);
    // The square root spreads spots evenly by area; without it they would crowd the corner where
    // both weights are 0.
    const float d = std::sqrt(unitFloat(hashMix(a + goldenGamma)));
    const float e = unitFloat(hashMix(a + 2 * goldenGamma));
    return {triangle, (1.0f - e) * d, e * d};
}

} // namespace

std::shared_ptr<const ScatterOp::Placed> placeRandomRoots(const ScalpMesh& surface,
                                                          double densityBound, int64_t seed,
                                                          const ScalarField& density, double share,
                                                          const GuideRestriction* restriction,
                                                          bool relax, RestPoseMesh& restMesh) {
    const std::vector<Candidate> made = candidates(surface, densityBound, seed, share, relax);
    std::vector<uint64_t> ids(made.size());
    std::vector<StrandRoot> spots(made.size());
    // Bytes, not bool: packed bits would make parallel writes to neighbouring flags collide.
    std::vector<uint8_t> keep(made.size());
    parallelFor(
        0, made.size(),
        [&](std::size_t i) {
            ids[i] = made[i].id;
            spots[i] = randomSpot(made[i].id, made[i].triangle);
            keep[i] = keepsPlacedRoot(ids[i], spots[i], surface, density, densityBound, restriction)
                          ? 1
                          : 0;
        },
        256);
    auto placed = std::make_shared<ScatterOp::Placed>(keptRoots(ids, spots, keep));
    if (relax && !placed->ids.empty()) {
        const float r = 1.0746f / std::sqrt(static_cast<float>(densityBound));
        // Relaxation works in place, so it gets a copy and randomSpots keeps the unrelaxed layout.
        placed->evenSpots = placed->randomSpots;
        relaxBlueNoise(placed->evenSpots, restMesh.mesh(), r, density);
    }
    return placed;
}

} // namespace velloran
