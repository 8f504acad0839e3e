/*
 * Finds close points of different guides through a hashed grid and moves them apart. buildGrid
 * sorts the non-root points into cells with insertCell, then repulsionOf looks up the cells around
 * each point with findCell and sums the pushes. Positions stay unchanged until every displacement
 * is known, so the result does not depend on the order in which threads visit the points.
 */
#include "simulation/repel.h"

#include "simulation/StepConstants.h"
#include "simulation/detail/GuideSolverImpl.h"
#include "simulation/detail/displacements.h"
#include "strands/detail/wholeToInt64.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <bit>
#include <cmath>

namespace velloran {

namespace {

struct CellKey {
    int64_t x;
    int64_t y;
    int64_t z;
};

uint64_t cellHash(const CellKey& c) {
    return hashCombine(hashCombine(hashMix(static_cast<uint64_t>(c.x)), static_cast<uint64_t>(c.y)),
                       static_cast<uint64_t>(c.z));
}

bool sameCell(const RepulsionGrid::Cell& cell, const CellKey& key) {
    return cell.x == key.x && cell.y == key.y && cell.z == key.z;
}

// False for a NaN coordinate or a cell beyond 2^62, where neighbouring cells would overflow.
bool cellOf(const Vec3f& p, float inverseRadius, CellKey& key) {
    const float g[3] = {p.x * inverseRadius, p.y * inverseRadius, p.z * inverseRadius};
    // Asking for "not less than" rather than "greater or equal" also rejects NaN.
    for (const float v : g)
        if (!(std::fabs(v) < 0x1p62f))
            return false;
    // Rounding down rather than towards zero puts -0.5 in cell -1 and 0.5 in cell 0.
    key = {detail::floorToInt64(g[0]), detail::floorToInt64(g[1]), detail::floorToInt64(g[2])};
    return true;
}

// The cell's number, -1 when no point is in it.
int32_t findCell(const RepulsionGrid& grid, const CellKey& key) {
    // The mask works as a modulo because the slot count is a power of two. The search ends because
    // buildGrid makes more than twice as many slots as points, so a free slot exists.
    const std::size_t mask = grid.slots.size() - 1;
    for (std::size_t slot = cellHash(key) & mask;; slot = (slot + 1) & mask) {
        const int32_t c = grid.slots[slot];
        if (c < 0 || sameCell(grid.cells[static_cast<std::size_t>(c)], key))
            return c;
    }
}

int32_t insertCell(RepulsionGrid& grid, const CellKey& key) {
    const std::size_t mask = grid.slots.size() - 1;
    for (std::size_t slot = cellHash(key) & mask;; slot = (slot + 1) & mask) {
        int32_t& c = grid.slots[slot];
        if (c < 0) {
            c = static_cast<int32_t>(grid.cells.size());
            grid.cells.push_back({key.x, key.y, key.z, 0, 0});
            return c;
        }
        if (sameCell(grid.cells[static_cast<std::size_t>(c)], key))
            return c;
    }
}

// A root is the first point of its guide. Roots enter no cell, so they are neither pushed nor push
// others.
bool isRoot(const GuideSolver::Impl& s, std::size_t point) {
    return s.guideOffsets[s.pointGuide[point]] == point;
}

// False when some point has no usable cell.
bool buildGrid(const GuideSolver::Impl& s, float inverseRadius, RepulsionGrid& grid) {
    const std::size_t n = s.positions.size();
    grid.cells.clear();
    // Three points ask for 7 slots and get 8.
    grid.slots.assign(std::bit_ceil(2 * n + 1), -1);
    grid.pointCell.assign(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        if (isRoot(s, i))
            continue;
        CellKey key;
        if (!cellOf(s.positions[i], inverseRadius, key))
            return false;
        const int32_t c = insertCell(grid, key);
        grid.pointCell[i] = c;
        ++grid.cells[static_cast<std::size_t>(c)].count;
    }
    // Counts 2, 3, 1 become starts 0, 2, 5. The count is then zeroed to serve as the write
    // position of the second pass, which brings it back to its old value.
    uint32_t start = 0;
    for (RepulsionGrid::Cell& cell : grid.cells) {
        cell.start = start;
        start += cell.count;
        cell.count = 0;
    }
    grid.points.resize(start);
    for (std::size_t i = 0; i < n; ++i) {
        if (grid.pointCell[i] < 0)
            continue;
        RepulsionGrid::Cell& cell = grid.cells[static_cast<std::size_t>(grid.pointCell[i])];
        grid.points[cell.start + cell.count++] = static_cast<uint32_t>(i);
    }
    return true;
}

Vec3f repulsionOf(const GuideSolver::Impl& s, const RepulsionGrid& grid, std::size_t i,
                  float radius, float factor) {
    const RepulsionGrid::Cell& home = grid.cells[static_cast<std::size_t>(grid.pointCell[i])];
    const Vec3f p = s.positions[i];
    const uint32_t guide = s.pointGuide[i];
    Vec3f sum;
    // A cell is one radius wide, so a point nearer than the radius lies at most one cell away on
    // each axis.
    for (int64_t dx = -1; dx <= 1; ++dx)
        for (int64_t dy = -1; dy <= 1; ++dy)
            for (int64_t dz = -1; dz <= 1; ++dz) {
                const int32_t c = findCell(grid, {home.x + dx, home.y + dy, home.z + dz});
                if (c < 0)
                    continue;
                const RepulsionGrid::Cell& cell = grid.cells[static_cast<std::size_t>(c)];
                for (uint32_t k = cell.start; k < cell.start + cell.count; ++k) {
                    const uint32_t j = grid.points[k];
                    if (s.pointGuide[j] == guide)
                        continue;
                    const Vec3f e = p - s.positions[j];
                    const float d = length(e);
                    // Each point of a pair takes half the overlap: radius 1, distance 0.6 and
                    // factor 1 push them 0.2 each, back to distance 1. The lower bound protects
                    // the division by d, so coincident points do not push each other.
                    if (d < radius && d > 1e-9f)
                        sum += e * ((radius - d) * 0.5f * factor / d);
                }
            }
    if (s.usePointParams)
        sum *= s.pointParams.activeInverseMass[i];
    return detail::clampedLength(sum, radius * 0.5f);
}

} // namespace

void repel(GuideSolver::Impl& state, const StepConstants& step, RepulsionGrid& grid,
           std::vector<Vec3f>& displacements) {
    const float radius = state.settings.repulsionRadius;
    const float factor = step.repulsionFactor;
    if (!(factor > 0.0f) || !(radius > 0.0f) || state.positions.empty())
        return;
    if (!buildGrid(state, 1.0f / radius, grid))
        return;
    // Roots keep this zero entry, since the loop below skips them.
    displacements.assign(state.positions.size(), Vec3f{});
    const GuideSolver::Impl& s = state;
    parallelFor(
        0, s.positions.size(),
        [&](std::size_t i) {
            if (grid.pointCell[i] >= 0)
                displacements[i] = repulsionOf(s, grid, i, radius, factor);
        },
        1024);
    detail::applyDisplacements(displacements, step.dt, state.positions, state.velocities);
}

} // namespace velloran
