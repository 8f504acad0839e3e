/*
 * Finds, for each feather, the others close enough to touch it and which of those lie under it.
 * buildRootGrid hashes the roots into cells, and findUnder then visits the 27 cells around each
 * root instead of comparing every pair. The frames, lengths and boxes of the feathers have to be
 * measured before findUnder runs, and the grid must be built from the same list, because it stores
 * indices into it.
 */
#include "operators/plume/findUnder.h"

#include "operators/plume/PlumeFeather.h"
#include "operators/plume/featherOrder.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

// floor(x / cellSize) as int64; outside the range (and NaN) the smallest int64.
int64_t cellCoordinate(float x, float cellSize) {
    const float a = std::floor(x / cellSize);
    // Written as a negated test so that NaN fails it too; casting such a value to int64 would be
    // undefined.
    if (!(a >= -0x1p63f && a < 0x1p63f))
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(a);
}

std::array<int64_t, 3> cellOf(const Vec3f& p, float cellSize) {
    return {cellCoordinate(p.x, cellSize), cellCoordinate(p.y, cellSize),
            cellCoordinate(p.z, cellSize)};
}

// Wraps like the grid's keys do, so the far edge of the range stays defined.
int64_t shifted(int64_t c, int64_t d) {
    return static_cast<int64_t>(static_cast<uint64_t>(c) + static_cast<uint64_t>(d));
}

} // namespace

uint64_t cellKey(int64_t ix, int64_t iy, int64_t iz) {
    return hashCombine(hashCombine(hashMix(static_cast<uint64_t>(ix)), static_cast<uint64_t>(iy)),
                       static_cast<uint64_t>(iz));
}

// findUnder looks just one cell to each side, so cellSize must be at least the greatest root
// distance at which two feathers can touch. With a size of 2, roots at x = 1.9 and 2.1 fall into
// cells 0 and 1.
RootGrid buildRootGrid(const std::vector<PlumeFeather>& feathers, float cellSize) {
    RootGrid grid;
    grid.cellSize = cellSize;
    for (std::size_t i = 0; i < feathers.size(); ++i) {
        const auto c = cellOf(feathers[i].root, cellSize);
        grid.cells[cellKey(c[0], c[1], c[2])].push_back(static_cast<uint32_t>(i));
    }
    return grid;
}

FeatherNeighbours findUnder(const std::vector<PlumeFeather>& feathers, const RootGrid& grid,
                            const PlumeSettings& settings) {
    FeatherNeighbours result;
    result.neighbours.resize(feathers.size());
    result.under.resize(feathers.size());
    parallelFor(
        0, feathers.size(),
        [&](std::size_t i) {
            const PlumeFeather& f = feathers[i];
            // Each worker writes only the lists of its own index, which were sized beforehand, so
            // no lock is needed.
            std::vector<uint32_t>& near = result.neighbours[i];
            const auto c = cellOf(f.root, grid.cellSize);
            for (int64_t dx = -1; dx <= 1; ++dx) {
                for (int64_t dy = -1; dy <= 1; ++dy) {
                    for (int64_t dz = -1; dz <= 1; ++dz) {
                        const auto cell = grid.cells.find(
                            cellKey(shifted(c[0], dx), shifted(c[1], dy), shifted(c[2], dz)));
                        if (cell == grid.cells.end())
                            continue;
                        for (const uint32_t j : cell->second) {
                            const PlumeFeather& g = feathers[j];
                            // Normals more than about 70 degrees apart (cosine under 0.35) rule a
                            // pair out. For the distance, lengths 2 and 3 with a gap of 0.1 keep
                            // roots up to 5.1 apart. Being inactive excludes g as a neighbour, but
                            // f still gets its own lists.
                            if (j == i || !g.active || dot(g.normal, f.normal) < 0.35f ||
                                length(g.root - f.root) > g.length + f.length + settings.contactGap)
                                continue;
                            near.push_back(j);
                        }
                    }
                }
            }
            // The cells are visited by position, not by index; sorting here also makes `under`
            // ascending, as it is filled in this order.
            std::sort(near.begin(), near.end());
            for (const uint32_t j : near) {
                if (liesAbove(f, feathers[j], settings) &&
                    boxesOverlap(feathers[j], f, settings.depth, settings.boxMargin))
                    result.under[i].push_back(j);
            }
        },
        16);
    return result;
}

} // namespace velloran
