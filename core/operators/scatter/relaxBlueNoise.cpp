/*
 * Relaxes root spots by repulsion, in blocks of four steps. Each block finds neighbours once,
 * moves the roots freely in space and ends by projecting them onto the mesh, which is when the
 * caller's spots are updated. Within a step, displace reads positions and writes moved, so the
 * result does not depend on the order in which roots are handled. Roots that settle are frozen for
 * good, and the loop ends early once none is moving.
 */
#include "operators/scatter/relaxBlueNoise.h"

#include "graph/ScalarField.h"
#include "mesh/ScalpMesh.h"
#include "operators/scatter/MeshBorder.h"
#include "operators/scatter/neighbourLists.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velloran {

namespace {

constexpr std::size_t neighbourCount = 13;
constexpr int lastStep = 29;
// A fraction of the root's own spacing, not a length.
constexpr float settledMove = 0.02f;

// The per-root state of one relaxation, indexed like the spots.
struct Relaxation {
    // The caller's own vector, written by project; it must outlive this state and keep its size.
    std::vector<StrandRoot>& spots;
    const ScalpMesh& mesh;
    std::vector<Vec3f> positions;
    std::vector<Vec3f> moved;
    std::vector<Vec3f> normals;
    // 0 marks a root that takes no part: it neither moves nor pushes others.
    std::vector<float> spacing;
    std::vector<float> lastMove;
    // The step at which the root settled, or -1 before that. It is never reset, and project
    // compares it with the start of the block.
    std::vector<int32_t> frozenAt;
    std::vector<uint32_t> neighbours; // neighbourCount per root
    std::vector<int64_t> borderEdge;
    // Filled once before the searches, so both of them work from the same set of roots.
    std::vector<uint8_t> movingFlags;

    Relaxation(std::vector<StrandRoot>& spots, const ScalpMesh& mesh)
        : spots(spots), mesh(mesh), positions(spots.size()), moved(spots.size()),
          normals(spots.size()), spacing(spots.size()), lastMove(spots.size(), 0.0f),
          frozenAt(spots.size(), -1), neighbours(spots.size() * neighbourCount),
          borderEdge(spots.size(), -1), movingFlags(spots.size()) {}

    bool moving(std::size_t a) const { return frozenAt[a] < 0 && spacing[a] > 0.0f; }
};

// Only roots still moving read their lists and border edges again, so frozen ones are not
// asked: most of a converging relaxation.
void findNeighbours(Relaxation& state, const MeshBorder& border) {
    std::vector<uint8_t>& moving = state.movingFlags;
    parallelFor(
        0, state.spots.size(), [&](std::size_t a) { moving[a] = state.moving(a) ? 1 : 0; }, 256);
    neighbourLists(state.positions, neighbourCount, state.neighbours, moving);
    parallelFor(
        0, state.spots.size(),
        [&](std::size_t a) {
            if (moving[a])
                state.borderEdge[a] = border.nearestEdge(state.positions[a]);
        },
        256);
}

// Two roots at one point part along a direction drawn from their indices.
Vec3f apartDirection(uint64_t a, uint64_t n) {
    return {unitFloat(hashMix(a)) - 0.5f, unitFloat(hashMix(n + a)) - 0.5f, 0.0f};
}

// Rounds half away from zero onto the grid of step q.
Vec3f snapped(const Vec3f& p, float q) {
    return {std::round(p.x / q) * q, std::round(p.y / q) * q, std::round(p.z / q) * q};
}

void displace(Relaxation& state, const MeshBorder& border, std::size_t a) {
    const Vec3f p = state.positions[a];
    // Set even for roots that stay put, because positions and moved are swapped after a step and a
    // stale entry would throw the root back.
    state.moved[a] = p;
    state.lastMove[a] = 0.0f;
    if (!state.moving(a))
        return;
    const float ra = state.spacing[a];
    const uint64_t n = state.spots.size();
    Vec3f force{};
    const uint32_t* list = state.neighbours.data() + a * neighbourCount;
    for (std::size_t k = 0; k < neighbourCount; ++k) {
        const uint32_t j = list[k];
        // The list may hold the root itself, which must not push.
        if (j == a || !(state.spacing[j] > 0.0f))
            continue;
        const Vec3f d = p - state.positions[j];
        const float e = length(d);
        const float s = ra + state.spacing[j];
        if (!(e < s))
            continue;
        // The push falls from 1 at distance 0 to 0 where the spacings just touch; at half that
        // distance it is 0.25.
        const float w = (1.0f - e / s) * (1.0f - e / s);
        // Near distance 0 the division would blow up, so the direction comes from a hash instead.
        const Vec3f direction = e > s * 1e-6f ? d / e : apartDirection(a, n);
        force += direction * w;
    }
    if (const int64_t edge = state.borderEdge[a]; edge >= 0) {
        const MeshBorder::Edge& edgeOf = border.edges[static_cast<std::size_t>(edge)];
        const Vec3f ab = edgeOf.end - edgeOf.start;
        // The clamp keeps the nearest point on the edge itself when the root lies beyond one of
        // its ends.
        const float t = std::clamp(dot(p - edgeOf.start, ab) / dot(ab, ab), 0.0f, 1.0f);
        const float o = length(p - (edgeOf.start + ab * t));
        if (o < ra)
            force += edgeOf.inward * ((1.0f - o / ra) * (1.0f - o / ra));
    }
    const Vec3f normal = state.normals[a];
    // Taking out the normal part keeps the step in the tangent plane. With a spacing of 0.2 and a
    // tangent force of 1 the shift is 0.12, which the cap below cuts to 0.1.
    Vec3f shift = (force - normal * dot(normal, force)) * (0.6f * ra);
    const float size = length(shift);
    if (size > 0.5f * ra)
        shift = shift * (0.5f * ra / size);
    state.moved[a] = snapped(p + shift, ra * 0x1p-10f);
    // Relative to the spacing, so one threshold suits dense and sparse areas: the capped shift of
    // 0.1 at spacing 0.2 gives 0.5.
    state.lastMove[a] = std::min(0.5f * ra, size) / ra;
}

// Freezes a root only when it and all its listed neighbours barely moved, since a neighbour still
// on its way could push it again. It must run after displace has finished for every root, as it
// reads their lastMove.
void freezeSettled(Relaxation& state, int32_t step) {
    parallelFor(
        0, state.spots.size(),
        [&](std::size_t a) {
            if (!state.moving(a) || !(state.lastMove[a] < settledMove))
                return;
            const uint32_t* list = state.neighbours.data() + a * neighbourCount;
            for (std::size_t k = 0; k < neighbourCount; ++k)
                if (!(state.lastMove[list[k]] < settledMove))
                    return;
            state.frozenAt[a] = step;
        },
        256);
}

// Puts the roots that moved in this block of four steps back onto the surface.
void project(Relaxation& state, int32_t blockStart) {
    parallelFor(
        0, state.spots.size(),
        [&](std::size_t i) {
            // Roots frozen in an earlier block were projected at the end of that block and have
            // not moved since. Those frozen during this one still need it.
            if (!(state.spacing[i] > 0.0f) ||
                (state.frozenAt[i] != -1 && state.frozenAt[i] < blockStart))
                return;
            const SurfacePoint hit =
                state.mesh.closestPoint(state.moved[i], 4.0f * state.spacing[i]);
            // Nothing found within four spacings: the root keeps its earlier spot.
            if (hit.location.face < 0)
                return;
            state.spots[i] = hit.location;
            state.positions[i] = hit.position;
            state.normals[i] = hit.normal;
        },
        256);
}

} // namespace

void relaxBlueNoise(std::vector<StrandRoot>& spots, const ScalpMesh& restMesh, float r,
                    const ScalarField& density) {
    if (spots.size() < 2)
        return;
    Relaxation state(spots, restMesh);
    parallelFor(
        0, spots.size(),
        [&](std::size_t i) {
            state.positions[i] = restMesh.positionAt(spots[i]);
            state.normals[i] = restMesh.normalAt(spots[i]);
            if (!density.mapped) {
                state.spacing[i] = r;
                return;
            }
            const float v = density.atMappedRoot(spots[i]);
            // A mapped density of 400 gives a spacing of 0.05373. Zero, negative or NaN gives 0,
            // which leaves the spot as it was.
            state.spacing[i] = v > 0.0f ? 1.0746f / std::sqrt(v) : 0.0f;
        },
        256);
    float rMax = 0.0f;
    for (const float s : state.spacing)
        rMax = std::max(rMax, s);
    if (!(rMax > 0.0f))
        return;
    const MeshBorder border(restMesh, r / 2.0f, 3.0f * rMax + r);

    for (int32_t step = 0; step <= lastStep; ++step) {
        // Taken before step can jump to lastStep below, so project gets the true block: stopping
        // at step 9 still passes 8.
        const int32_t blockStart = step - step % 4;
        if (step % 4 == 0)
            findNeighbours(state, border);
        parallelFor(
            0, spots.size(), [&](std::size_t a) { displace(state, border, a); }, 256);
        freezeSettled(state, step);
        bool anyMoving = false;
        for (std::size_t i = 0; i < spots.size() && !anyMoving; ++i)
            anyMoving = state.moving(i);
        // Makes this the final pass but still lets it reach project, without which the moves of
        // this block would not get into the spots.
        if (!anyMoving)
            step = lastStep;
        // Steps 3, 7, 11 and so on project, and so does step 29, although its block is only two
        // steps long.
        if ((step + 1) % 4 != 0 && step != lastStep)
            state.positions.swap(state.moved);
        else
            project(state, blockStart);
    }
}

} // namespace velloran
