/*
 * Sets up the solver's state from the start frame and answers whether a guide set is still the one
 * simulated. start lays out the guides, places their points, builds the rest data and derives the
 * point frames from it, each stage reading what the one before stored. The flat arrays it fills
 * are indexed through guideOffsets, which the step code relies on as well. rebuildRestScalp also
 * runs during later steps, when the scalp's rest shape changes.
 */
#include "simulation/GuideSolver.h"

#include "guides/GuideSet.h"
#include "mesh/RigidFrame.h"
#include "mesh/ScalpMesh.h"
#include "simulation/SimCache.h"
#include "simulation/StepConstants.h"
#include "simulation/detail/GuideSolverImpl.h"

#include <algorithm>

namespace velloran {

namespace {

bool onScalp(const StrandRoot& root, const ScalpMesh& scalp) {
    return root.face >= 0 && static_cast<std::size_t>(root.face) < scalp.triangles().size();
}

// Offsets are running sums of the point counts: guides of 3, 5 and 2 points give 0, 3, 8, 10, so
// guide j owns the points from offset j up to offset j + 1. A corner of -1 marks a guide without a
// usable scalp triangle and sends rootFrame to its fallback.
void layOutGuides(GuideSolver::Impl& s, const GuideSet& guides, const ScalpMesh* scalp) {
    const std::size_t count = guides.guides.size();
    s.guideIds.assign(count, 0);
    s.rootLocations.assign(count, StrandRoot{});
    s.guideOffsets.assign(count + 1, 0);
    s.rootCorners.assign(count, -1);
    s.guideLengths.assign(count, 0.0f);
    for (std::size_t j = 0; j < count; ++j) {
        const Guide& guide = guides.guides[j];
        s.guideIds[j] = guide.id;
        s.rootLocations[j] = guide.root;
        s.guideOffsets[j + 1] = s.guideOffsets[j] + guide.points.size();
        if (scalp != nullptr && onScalp(guide.root, *scalp))
            s.rootCorners[j] = longestEdgeCorner(*scalp, guide.root);
    }
}

void placePoints(GuideSolver::Impl& s, const GuideSet& guides) {
    const std::size_t pointCount = s.guideOffsets.back();
    s.pointGuide.assign(pointCount, 0);
    s.profileRootFactor.assign(pointCount, 0.0f);
    s.rootProfile.assign(pointCount, 0.0f);
    s.positions.assign(pointCount, Vec3f{});
    s.velocities.assign(pointCount, Vec3f{});
    s.pointFrames.assign(pointCount, Quat{});
    // An empty wetness array means that wetness is not tracked; the step and currentGuides test
    // for just that.
    if (s.settings.water || s.settings.rain > 0.0f)
        s.wetness.assign(pointCount, 0.0f);
    // Seconds covered by one solver iteration: 10 substeps at 24 frames per second with 5
    // iterations give 1/1200.
    const float iterationStep =
        static_cast<float>(1.0 / (s.settings.substeps * s.fps * s.settings.iterations));
    for (std::size_t j = 0; j < guides.guides.size(); ++j) {
        const std::vector<Vec3f>& p = guides.guides[j].points;
        const std::size_t n = p.size();
        const uint64_t a = s.guideOffsets[j];
        float guideLength = 0.0f;
        for (std::size_t k = 0; k < n; ++k) {
            s.pointGuide[a + k] = static_cast<uint32_t>(j);
            s.positions[a + k] = p[k];
            if (k >= 1)
                guideLength += length(p[k] - p[k - 1]);
            // The profile is read by point index, not by arc length: five points sit at 0, 0.25,
            // 0.5, 0.75 and 1. A single point counts as the root.
            const float u = n >= 2 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0.0f;
            s.rootProfile[a + k] = s.settings.rootStiffnessProfile.evaluate(u);
            // Only the factor is built from the clamped value; rootProfile keeps what the curve
            // returned.
            s.profileRootFactor[a + k] = stepFactor(std::clamp(s.rootProfile[a + k], 0.0f, 1.0f),
                                                    iterationStep, kRootReferenceStep);
        }
        s.guideLengths[j] = guideLength;
        s.maxGuideLength = std::max(s.maxGuideLength, guideLength);
    }
}

// Each segment's frame is the previous one turned by its rest rotation, from the root frame.
void restPointFrames(GuideSolver::Impl& s) {
    for (std::size_t j = 0; j + 1 < s.guideOffsets.size(); ++j) {
        const uint64_t a = s.guideOffsets[j];
        const uint64_t end = s.guideOffsets[j + 1];
        Quat q = s.previousRest.rootFrames[j].rotation;
        for (uint64_t k = a + 1; k < end; ++k) {
            // Normalizing at every segment stops rounding errors from growing along a long guide.
            // The root point has no segment and keeps the default rotation.
            q = normalized(q * s.previousRest.restRotations[k]);
            s.pointFrames[k] = q;
        }
    }
}

} // namespace

// Keeps the scalp in its rest pose, with one root frame per guide on it. A scalp without rest
// points serves as its own rest pose, under hash 0. Needs the guide ids, root locations and
// corners to be laid out already.
void GuideSolver::Impl::rebuildRestScalp(const std::shared_ptr<const ScalpMesh>& scalp) {
    restScalp.reset();
    restScalpHash = 0;
    if (!scalp || scalp->triangles().empty())
        return;
    if (scalp->restPoints().empty()) {
        restScalp = scalp;
    } else {
        restScalpHash = scalp->restContentKey();
        restScalp = std::make_shared<const ScalpMesh>(scalp->withPoints(scalp->restPoints()));
    }
    const std::size_t count = guideIds.size();
    restRootFrames.assign(count, SolverRootFrame{});
    hasRestRootFrame.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        // Guides skipped here or below keep a 0 in hasRestRootFrame, which tells them apart from a
        // guide with a real frame.
        if (rootCorners[i] < 0 || !onScalp(rootLocations[i], *restScalp))
            continue;
        const RigidFrame f = surfaceFrame(*restScalp, rootLocations[i], rootCorners[i]);
        if (!f.valid)
            continue;
        restRootFrames[i] = {f.origin, quatFromAxes(f.tangent, f.normal, f.binormal)};
        hasRestRootFrame[i] = 1;
    }
}

GuideSolver::GuideSolver() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
GuideSolver::~GuideSolver() = default;
GuideSolver::GuideSolver(GuideSolver&&) noexcept = default;
GuideSolver& GuideSolver::operator=(GuideSolver&&) noexcept = default;

std::unique_ptr<SimSolver> GuideSolver::clone() const {
    auto copy = std::make_unique<GuideSolver>();
    *copy->impl_ = *impl_;
    // The const rest scalp is held by shared pointer, so both solvers point to the same mesh.
    return copy;
}

void GuideSolver::start(const SimSettings& settings, double fps, int32_t startFrame,
                        const SimInputs& inputs) {
    *impl_ = Impl{};
    Impl& s = *impl_;
    s.settings = settings;
    s.fps = fps > 0.0 ? fps : 24.0;
    s.frame = startFrame;
    s.started = true;
    static const GuideSet noGuides;
    const GuideSet& guides = inputs.guides ? *inputs.guides : noGuides;
    const ScalpMesh* scalp = inputs.scalp.get();
    layOutGuides(s, guides, scalp);
    placePoints(s, guides);
    buildFrameRest(guides, scalp, s.rootCorners, s.guideOffsets, s.previousRest);
    restPointFrames(s);
    if (settings.groomedUnderGravity) {
        const Vec3f g = gravityVectorOf(settings);
        // Gravity is turned into each guide's root space, as seen from the start pose.
        s.restGravity.resize(guides.guides.size());
        for (std::size_t j = 0; j < s.restGravity.size(); ++j)
            s.restGravity[j] = rotate(conj(s.previousRest.rootFrames[j].rotation), g);
    }
    // Comes after layOutGuides, whose ids, roots and corners it reads.
    s.rebuildRestScalp(inputs.scalp);
    s.previousColliders = inputs.colliders;
}

bool GuideSolver::simulates(const GuideSet& guides) const {
    const Impl& s = *impl_;
    if (!s.started || guides.guides.size() != s.guideIds.size())
        return false;
    // Compared by position: the same guides in another order do not match.
    for (std::size_t j = 0; j < guides.guides.size(); ++j)
        if (guides.guides[j].id != s.guideIds[j] ||
            guides.guides[j].points.size() != s.guideOffsets[j + 1] - s.guideOffsets[j])
            return false;
    return true;
}

bool GuideSolver::started() const { return impl_->started; }

int32_t GuideSolver::frame() const { return impl_->frame; }

} // namespace velloran
