/*
 * Lifts the feathers off whatever lies beneath them. For each feather, solveFeather gathers its
 * points, then repeats collectNeeds, which measures how much more turn each point asks for, and
 * raiseProfile, which adds that to the turn profile. Afterwards it writes the turned points and
 * builds a height grid from them for the feathers above. solveLevels runs this from the lowest
 * level upwards, because a feather reads the finished grids of those under it.
 */
#include "operators/plume/solveFeather.h"

#include "mesh/MeshCollider.h"
#include "operators/plume/FeatherHeightGrid.h"
#include "operators/plume/PlumeFeather.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <limits>

namespace velloran {

namespace {

struct Need {
    float u;
    float angle;
};

// Kept per worker thread so that a feather's passes allocate nothing once warm.
struct SolveScratch {
    // samples, sampleU and turned share one index. The samples stay at rest, since every pass
    // turns them afresh by the whole profile.
    std::vector<Vec3f> samples;
    std::vector<float> sampleU;
    std::vector<Vec3f> turned;
    std::vector<Need> needs;
    std::vector<const FeatherHeightGrid*> lower;
    std::vector<const FeatherHeightGrid*> candidates;
};

SolveScratch& threadScratch() {
    // The lists still hold the previous feather's data, so each must be cleared before it is
    // filled.
    thread_local SolveScratch scratch;
    return scratch;
}

void collectSamples(const PlumeFeather& f, const StrandSet& input, SolveScratch& scratch) {
    scratch.samples.clear();
    scratch.sampleU.clear();
    // Points near the root barely move when the feather turns, so clearing them would ask for very
    // large angles. They are left out of the measuring but still turned at the end.
    const float nearest = 0.1f * f.length;
    for (const uint32_t s : f.strands) {
        const Vec3f* p = input.strandPoints(s);
        for (uint64_t k = 0, n = input.strandPointCount(s); k < n; ++k) {
            if (length(p[k] - f.root) >= nearest) {
                scratch.samples.push_back(p[k]);
                scratch.sampleU.push_back(f.positionAlong(p[k]));
            }
        }
    }
}

bool boxesMeet(const Vec3f& aMin, const Vec3f& aMax, const Vec3f& bMin, const Vec3f& bMax) {
    return aMin.x <= bMax.x && bMin.x <= aMax.x && aMin.y <= bMax.y && bMin.y <= aMax.y &&
           aMin.z <= bMax.z && bMin.z <= aMax.z;
}

// The angle sample q needs to clear the candidate grids and the colliders, 0 for none.
float sampleNeed(const PlumeFeather& f, const Vec3f& q, const PlumeSolve& solve,
                 const SolveScratch& scratch, std::vector<CollisionHint>& hints,
                 float colliderReach, float band) {
    const PlumeSettings& settings = solve.settings;
    const Vec3f d = q - f.root;
    const float r = length(d);
    // The distance and direction q moves per radian of turn about the side axis.
    const Vec3f velocity = cross(f.side, d);
    float need = 0.0f;
    for (const FeatherHeightGrid* grid : scratch.candidates) {
        const FeatherHeightGrid::Hit hit = grid->lookup(q);
        // A sample counts only while it is below the top plus offset and above the bottom minus
        // the grid's depth; one further down is not lifted through.
        if (!hit.hit || !(hit.n < hit.top + settings.offset) || !(hit.n > hit.bottom - grid->depth))
            continue;
        // Missing height divided by height gained per radian: 0.1 missing at a rate of 2 needs
        // 0.05. The floor of a tenth of r keeps the angle bounded when the motion runs sideways or
        // downwards. This is a straight-line estimate of an arc, which is one reason for repeated
        // passes.
        const float rate = std::max(dot(grid->axisN, velocity), 0.1f * r);
        if (rate > 0.0f)
            need = std::max(need, (hit.top + settings.offset - hit.n) / rate);
    }
    for (std::size_t c = 0; c < solve.colliders.size(); ++c) {
        Vec3f pushed = q;
        if (!solve.colliders[c].pushOut(pushed, settings.bodyOffset, colliderReach, band, hints[c]))
            continue;
        const Vec3f delta = pushed - q;
        const float distance = length(delta);
        if (distance > 0.0f) {
            const float rate = std::max(dot(delta / distance, velocity), 0.1f * r);
            if (rate > 0.0f)
                need = std::max(need, distance / rate);
        }
    }
    return need;
}

float smoothstep(float w) {
    const float c = std::clamp(w, 0.0f, 1.0f);
    return c * c * (3.0f - 2.0f * c);
}

// Adds this pass's needs to the profile; false when no station changed.
bool raiseProfile(PlumeFeather& f, const std::vector<Need>& needs, const PlumeSettings& settings) {
    float needMax = 0.0f;
    for (const Need& n : needs)
        needMax = std::max(needMax, n.angle);
    // Stiffness blends between bending and turning as one piece: at 1 every station takes the
    // greatest need, at 0 each takes just its local share.
    bool changed = false;
    for (std::size_t k = 0; k < f.turn.size(); ++k) {
        const float t = static_cast<float>(k) * 0.0625f;
        float local = 0.0f;
        if (settings.stiffness < 1.0f) {
            // Stations at or beyond the sample get its full angle, those nearer the root a smooth
            // part of it. For u = 0.5 and angle 0.2, station 4 (t = 0.25) gets 0.1; if 0.2 is also
            // the greatest need, a stiffness of 0.5 makes that 0.15.
            for (const Need& n : needs)
                local = std::max(local, smoothstep(n.u > 0.0f ? t / n.u : 1.0f) * n.angle);
        }
        const float blended = (1.0f - settings.stiffness) * local + settings.stiffness * needMax;
        // A pass adds at most 0.35 to a station, and the total stops at maxAngle. Once every
        // station is there nothing changes, which ends the passes.
        const float raised = std::min(f.turn[k] + std::min(blended, 0.35f), settings.maxAngle);
        changed = changed || raised != f.turn[k];
        f.turn[k] = raised;
    }
    return changed;
}

// One pass: the needs of the samples turned by the current profile.
void collectNeeds(const PlumeFeather& f, const PlumeSolve& solve, SolveScratch& scratch,
                  std::vector<CollisionHint>& hints, float colliderReach, float band) {
    constexpr float lowest = std::numeric_limits<float>::lowest();
    constexpr float largest = std::numeric_limits<float>::max();
    Vec3f boxMin{largest, largest, largest};
    Vec3f boxMax{lowest, lowest, lowest};
    scratch.turned.clear();
    // All samples are turned before any is tested, because their common box decides which grids
    // are worth looking up.
    for (std::size_t k = 0; k < scratch.samples.size(); ++k) {
        const Vec3f q = f.turned(scratch.samples[k], f.turnAt(scratch.sampleU[k]));
        scratch.turned.push_back(q);
        boxMin = {std::min(boxMin.x, q.x), std::min(boxMin.y, q.y), std::min(boxMin.z, q.z)};
        boxMax = {std::max(boxMax.x, q.x), std::max(boxMax.y, q.y), std::max(boxMax.z, q.z)};
    }
    scratch.candidates.clear();
    for (const FeatherHeightGrid* grid : scratch.lower) {
        if (boxesMeet(grid->boxMin, grid->boxMax, boxMin, boxMax))
            scratch.candidates.push_back(grid);
    }
    scratch.needs.clear();
    for (std::size_t k = 0; k < scratch.turned.size(); ++k) {
        const float need =
            sampleNeed(f, scratch.turned[k], solve, scratch, hints, colliderReach, band);
        if (need > 0.0f)
            scratch.needs.push_back({scratch.sampleU[k], need});
    }
}

void writeTurnedPoints(const PlumeFeather& f, const PlumeSolve& solve) {
    const uint64_t* offsets = solve.input.offsets.get().data();
    for (const uint32_t s : f.strands) {
        const Vec3f* p = solve.input.strandPoints(s);
        Vec3f* out = solve.outputPoints + offsets[s];
        for (uint64_t k = 0, n = solve.input.strandPointCount(s); k < n; ++k) {
            // Points are turned from the input, so the angle and rotation both start from rest.
            // Those with no turn are skipped and keep the copied value in the output.
            const float a = f.turnAt(f.positionAlong(p[k]));
            if (a != 0.0f)
                out[k] = f.turned(p[k], a);
        }
    }
}

} // namespace

void solveFeather(const PlumeSolve& solve, std::size_t i) {
    PlumeFeather& f = solve.feathers[i];
    const PlumeSettings& settings = solve.settings;
    SolveScratch& scratch = threadScratch();
    collectSamples(f, solve.input, scratch);
    scratch.lower.clear();
    // These pointers reach into solve.heightGrids, so that vector must not be resized while
    // feathers are being solved.
    for (const uint32_t j : solve.under[i]) {
        if (!solve.heightGrids[j].empty())
            scratch.lower.push_back(&solve.heightGrids[j]);
    }
    const float colliderReach = std::max(2.0f * settings.bodyOffset, f.length * 0.5f);
    const float band = std::max(colliderReach, settings.bodyOffset) * 1.001f + 1e-6f;
    std::vector<CollisionHint> hints(solve.colliders.size());
    const StrandRoot& shaftRoot = solve.input.roots.get()[f.shaft];

    for (int64_t pass = 1; pass <= settings.iterations; ++pass) {
        // With no turn allowed the passes are skipped, but the height grid below is still built
        // for the feathers above.
        if (!(settings.maxAngle > 0.0f))
            break;
        // The hints start again from the shaft's root in each pass, so none carries over from the
        // samples of the pass before.
        for (std::size_t c = 0; c < solve.colliders.size(); ++c)
            hints[c] = solve.colliders[c].nearestCorner(shaftRoot, f.root);
        collectNeeds(f, solve, scratch, hints, colliderReach, band);
        if (scratch.needs.empty() || !raiseProfile(f, scratch.needs, settings))
            break;
    }
    // Strength scales the finished profile and plays no part in the passes: a turn of 0.4 at
    // strength 0.5 becomes 0.2, and strength 0 leaves the feather at rest.
    for (float& a : f.turn)
        a *= f.strength;
    f.moved = std::any_of(f.turn.begin(), f.turn.end(), [](float a) { return a != 0.0f; });
    if (f.moved)
        writeTurnedPoints(f, solve);
    // Built from the output, so it has to follow writeTurnedPoints. Unmoved feathers need a grid
    // too, as others may rest on them.
    solve.heightGrids[i] =
        buildHeightGrid(f, solve.output, depthUnder(f, settings.depth), settings.offset);
}

void solveLevels(const PlumeSolve& solve, const std::vector<std::vector<uint32_t>>& levels) {
    // Levels go strictly in order, while feathers within one can run together because none of them
    // lies under another.
    for (const std::vector<uint32_t>& level : levels)
        parallelFor(
            0, level.size(), [&](std::size_t k) { solveFeather(solve, level[k]); }, 1);
}

} // namespace velloran
