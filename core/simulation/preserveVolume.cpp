/*
 * Spreads every point over a sparse lattice as density, then pushes points from dense places
 * toward thinner ones. The density is complete before the parallel pass reads it, and the pushes
 * are applied only after that pass, so each one is worked out from the same positions. Applying
 * them changes both positions and velocities.
 */
#include "simulation/preserveVolume.h"

#include "simulation/SparseVolume.h"
#include "simulation/StepConstants.h"
#include "simulation/detail/GuideSolverImpl.h"
#include "simulation/detail/displacements.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velloran {

namespace {

// A point's lattice cell and its eight trilinear corner weights, corner b = b0 + 2 b1 + 4 b2.
struct Splat {
    int64_t cell[3];
    float u[3];

    float weight(int b, int axis) const { return (b >> axis) & 1 ? u[axis] : 1.0f - u[axis]; }
    float weight(int b) const { return weight(b, 0) * weight(b, 1) * weight(b, 2); }
    int64_t node(int b, int axis) const { return cell[axis] + ((b >> axis) & 1); }
};

// Rounding down also holds for negative coordinates: -0.3 in cell units gives cell -1 and a
// fraction of 0.7.
Splat splatOf(const Vec3f& p, float inverseCell) {
    const float g[3] = {p.x * inverseCell, p.y * inverseCell, p.z * inverseCell};
    Splat splat;
    for (int a = 0; a < 3; ++a) {
        const float c = std::floor(g[a]);
        splat.cell[a] = static_cast<int64_t>(c);
        splat.u[a] = std::clamp(g[a] - c, 0.0f, 1.0f);
    }
    return splat;
}

bool allWithinLattice(const std::vector<Vec3f>& points, float inverseCell) {
    // The bound keeps the later conversion to int64_t in range, and the negated comparison also
    // rejects NaN. One such point skips the whole step.
    for (const Vec3f& p : points)
        for (const float v : {p.x, p.y, p.z})
            if (!(std::fabs(inverseCell * v) < 1e15f))
                return false;
    return true;
}

bool isRootOrPinned(const GuideSolver::Impl& s, std::size_t point) {
    return s.guideOffsets[s.pointGuide[point]] == point ||
           (s.usePointParams && s.pointParams.activeInverseMass[point] == 0.0f);
}

Vec3f volumePush(const GuideSolver::Impl& s, const SparseVolume& density, std::size_t i,
                 float inverseCell, float cellSize, float factor) {
    const Splat splat = splatOf(s.positions[i], inverseCell);
    SparseVolume::Reader reader(density);
    float rho = 0.0f;
    Vec3f gradient;
    for (int b = 0; b < 8; ++b) {
        const float wx = splat.weight(b, 0);
        const float wy = splat.weight(b, 1);
        const float wz = splat.weight(b, 2);
        const float w = wx * wy * wz;
        // Leaves out the point's own share, so a lone point has no density around it and is not
        // pushed.
        const float others = reader.at(splat.node(b, 0), splat.node(b, 1), splat.node(b, 2)) - w;
        const float sx = (b & 1) ? 1.0f : -1.0f;
        const float sy = (b & 2) ? 1.0f : -1.0f;
        const float sz = (b & 4) ? 1.0f : -1.0f;
        rho += others * w;
        gradient += Vec3f{others * sx * wy * wz, others * wx * sy * wz, others * wx * wy * sz};
    }
    // The gradient is per cell, so cellSize turns the push into a distance. A gradient of 2, rho =
    // 3, a factor of 1 and a cell of 0.5 give -0.125, within the limit of half a cell, 0.25.
    Vec3f push = gradient * (-0.5f * factor * cellSize / (std::max(rho, 0.0f) + 1.0f));
    if (s.usePointParams)
        push *= s.pointParams.activeInverseMass[i];
    return detail::clampedLength(push, cellSize * 0.5f);
}

} // namespace

void preserveVolume(GuideSolver::Impl& state, const StepConstants& step, SparseVolume& density,
                    std::vector<Vec3f>& displacements) {
    const float cellSize = state.settings.volumeCellSize;
    const float factor = step.volumeFactor;
    // Written as negations so that NaN settings also leave the hair unchanged.
    if (!(factor > 0.0f) || !(cellSize > 0.0f) || state.positions.empty())
        return;
    const float inverseCell = 1.0f / cellSize;
    if (!allWithinLattice(state.positions, inverseCell))
        return;
    density.clear();
    for (const Vec3f& p : state.positions) {
        const Splat splat = splatOf(p, inverseCell);
        for (int b = 0; b < 8; ++b)
            density.add(splat.node(b, 0), splat.node(b, 1), splat.node(b, 2), splat.weight(b));
    }
    // Roots and pinned points keep this zero, so applying the displacements does not move them.
    displacements.assign(state.positions.size(), Vec3f{});
    const GuideSolver::Impl& s = state;
    // Each iteration writes only its own displacement and reads the density through its own
    // Reader.
    parallelFor(
        0, s.positions.size(),
        [&](std::size_t i) {
            if (!isRootOrPinned(s, i))
                displacements[i] = volumePush(s, density, i, inverseCell, cellSize, factor);
        },
        1024);
    detail::applyDisplacements(displacements, step.dt, state.positions, state.velocities);
}

} // namespace velloran
