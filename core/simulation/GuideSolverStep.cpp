/*
 * Advances the solver from the inputs of the last step to those of this one and hands out the
 * resulting guides. step checks the guides and guards the state, stepFrames builds the rest data,
 * constants, point parameters and colliders, and runSubsteps loops over the substeps of all the
 * frames asked for. The previous rest data and colliders stay in the state until the loop is done,
 * then the new ones take their place for the next step.
 */
#include "simulation/GuideSolver.h"

#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "simulation/SimMaps.h"
#include "simulation/SparseVolume.h"
#include "simulation/StepColliders.h"
#include "simulation/StepConstants.h"
#include "simulation/detail/GuideSolverImpl.h"
#include "simulation/preserveVolume.h"
#include "simulation/repel.h"
#include "simulation/runBatch.h"
#include "strands/frameRate.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <stdexcept>

namespace velloran {

namespace {

bool drivesSomething(const SimMaps* maps) {
    return maps != nullptr && std::any_of(maps->values.begin(), maps->values.end(),
                                          [](const std::vector<float>& v) { return !v.empty(); });
}

// Per-point parameters are built only when a map holds values or when root stiffness, mass or
// strength differs from 1.
void preparePointParams(GuideSolver::Impl& s, const SimInputs& inputs, const StepConstants& step) {
    const SimSettings& settings = s.settings;
    s.usePointParams = drivesSomething(inputs.maps.get()) || settings.rootStiffness != 1.0f ||
                       settings.mass != 1.0f || settings.strength != 1.0f;
    s.pointParams.clear();
    if (s.usePointParams)
        buildPointParams(settings, inputs.maps.get(), step, s.rootProfile, s.profileRootFactor,
                         s.pointParams);
    // The blend buffers have a size only while some strength is partial, since currentGuides picks
    // its source by whether blendedPositions is empty.
    if (s.pointParams.partialStrength) {
        s.frameTargets.resize(s.positions.size());
        s.blendedPositions.resize(s.positions.size());
    } else {
        s.frameTargets.clear();
        s.blendedPositions.clear();
    }
}

// Points of partial strength show that share of their simulated motion away from the input
// shape carried by the root.
void blendByStrength(GuideSolver::Impl& s) {
    const std::vector<float>& strength = s.pointParams.strength;
    parallelFor(
        0, s.positions.size(),
        [&](std::size_t p) {
            const float t = strength[p];
            // With strength 0.25, a point simulated 8 units away from its target is shown 2 units
            // away. Full strength copies the position, so no rounding creeps in. The simulated
            // positions themselves are left alone.
            s.blendedPositions[p] =
                t >= 1.0f ? s.positions[p]
                          : s.frameTargets[p] + (s.positions[p] - s.frameTargets[p]) * t;
        },
        4096);
}

// Scratch of the whole-groom phases, reused by every substep of the step.
struct InteractionScratch {
    RepulsionGrid grid;
    SparseVolume density;
    std::vector<Vec3f> displacements;
};

// Each substep moves colliders, solves the guide batches, then runs the phases that act on the
// whole groom. x0 and x1 are shares of the whole step, not of a frame: 2 frames of 4 substeps make
// 8, and the third runs from 0.25 to 0.375.
void runSubsteps(GuideSolver::Impl& s, const StepConstants& step, StepColliders& colliders,
                 int32_t frames, const std::function<void(int32_t)>& progress) {
    const std::vector<GuideBatch> batches = guideBatches(s.guideOffsets);
    InteractionScratch scratch;
    const int64_t substeps = s.settings.substeps;
    const int64_t count = frames * substeps;
    // Kept apart because s.frame grows inside the loop, while the time below counts from the
    // step's start: from frame 10 with 4 substeps, i = 3 falls on frame 10.75.
    const int32_t startFrame = s.frame;
    for (int64_t i = 1; i <= count; ++i) {
        const float x0 = static_cast<float>(i - 1) / static_cast<float>(count);
        const float x1 = i == count ? 1.0f : static_cast<float>(i) / static_cast<float>(count);
        const double time = framesToSeconds(
            startFrame + static_cast<double>(i) / static_cast<double>(substeps), s.fps);
        const bool frameEnd = i % substeps == 0;
        // Moved before the batches start, as all of them read the same colliders.
        if (!colliders.moving.empty())
            moveColliders(colliders, step, x1);
        parallelFor(
            0, batches.size(),
            [&](std::size_t b) {
                runBatch(s, step, colliders, batches[b], x0, x1, time, frameEnd);
            },
            4);
        // These two work across guides, so they wait until the batches have written their
        // positions.
        repel(s, step, scratch.grid, scratch.displacements);
        preserveVolume(s, step, scratch.density, scratch.displacements);
        if (!frameEnd)
            continue;
        // The blend and the frame number are brought up to date before progress runs, so a
        // callback that asks for the current guides or frame gets the finished frame.
        if (s.pointParams.partialStrength)
            blendByStrength(s);
        ++s.frame;
        if (progress)
            progress(static_cast<int32_t>(i / substeps));
    }
}

void stepFrames(GuideSolver::Impl& s, const SimInputs& inputs, int32_t frames,
                const std::function<void(int32_t)>& progress) {
    static const GuideSet noGuides;
    const GuideSet& guides = inputs.guides ? *inputs.guides : noGuides;
    const ScalpMesh* scalp = inputs.scalp.get();
    buildFrameRest(guides, scalp, s.rootCorners, s.guideOffsets, s.currentRest);
    // Rebuilding copies the mesh and recomputes the root frames, so it happens only when the rest
    // shape's key differs from the stored one.
    if (scalp != nullptr && !scalp->restPoints().empty() &&
        scalp->restContentKey() != s.restScalpHash)
        s.rebuildRestScalp(inputs.scalp);
    const StepConstants step = makeStepConstants(s.settings, s.fps, s.maxGuideLength,
                                                 !s.wetness.empty(), inputs.water.get());
    preparePointParams(s, inputs, step);
    StepColliders colliders = buildStepColliders(s, inputs, step);
    runSubsteps(s, step, colliders, frames, progress);
    // What was this step's end becomes the next step's start. Doing it any earlier would take the
    // starting shape away from the substeps.
    s.previousRest = std::move(s.currentRest);
    s.currentRest = FrameRest{};
    s.previousColliders = inputs.colliders;
    for (std::size_t j = 0; j < guides.guides.size(); ++j)
        s.rootLocations[j] = guides.guides[j].root;
}

} // namespace

void GuideSolver::step(const SimInputs& inputs, int32_t frames,
                       const std::function<void(int32_t)>& progress) {
    Impl& s = *impl_;
    if (!s.started)
        throw std::invalid_argument("GuideSolver::step: not started");
    // Null guides match only a simulation that has none.
    const bool guidesMatch = inputs.guides ? simulates(*inputs.guides) : s.guideIds.empty();
    if (!guidesMatch)
        throw std::invalid_argument("GuideSolver::step: other guides than the ones simulated");
    const int32_t count = std::max(frames, 1);
    try {
        // Without guides there is nothing to solve, but the frame number and the progress calls go
        // on as usual.
        if (s.guideIds.empty()) {
            for (int32_t i = 1; i <= count; ++i) {
                ++s.frame;
                if (progress)
                    progress(i);
            }
            return;
        }
        stepFrames(s, inputs, count, progress);
    } catch (...) {
        // The state is half advanced: only a new start may go on from here.
        s.started = false;
        // Rethrown for the caller; with started cleared, simulates returns false and another step
        // throws until start is called.
        throw;
    }
}

std::shared_ptr<const GuideSet> GuideSolver::currentGuides() const {
    const Impl& s = *impl_;
    auto set = std::make_shared<GuideSet>();
    const std::size_t count = s.guideIds.size();
    set->guides.resize(count);
    const std::vector<Vec3f>& source =
        s.blendedPositions.empty() ? s.positions : s.blendedPositions;
    // The guides are sized beforehand and each worker fills only its own, so no lock is needed.
    parallelFor(
        0, count,
        [&](std::size_t g) {
            Guide& guide = set->guides[g];
            const auto first = static_cast<std::ptrdiff_t>(s.guideOffsets[g]);
            const auto last = static_cast<std::ptrdiff_t>(s.guideOffsets[g + 1]);
            guide.id = s.guideIds[g];
            guide.root = s.rootLocations[g];
            guide.points.assign(source.begin() + first, source.begin() + last);
            if (!s.wetness.empty())
                guide.pointAttributes["wetness"].assign(s.wetness.begin() + first,
                                                        s.wetness.begin() + last);
        },
        256);
    return set;
}

} // namespace velloran
