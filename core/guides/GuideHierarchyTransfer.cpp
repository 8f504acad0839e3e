#include "guides/GuideHierarchy.h"

#include "mesh/ScalpMesh.h"
#include "mesh/ScalpTransfer.h"
#include "mesh/noDistanceLimit.h"
#include "strands/MinimalRotation.h"
#include "strands/parallelFor.h"

#include <limits>
#include <stdexcept>

namespace velloran {

namespace {

constexpr std::size_t transferGrain = 16;

// The turn from the old surface normal to the new one. A zero normal (a degenerate triangle)
// gives no turn: the minimal rotation of a zero vector would collapse the guide to its root.
MinimalRotation surfaceTurn(const Vec3f& oldNormal, const Vec3f& newNormal) {
    if (oldNormal == Vec3f{} || newNormal == Vec3f{})
        return {};
    return MinimalRotation(oldNormal, newNormal);
}

// Moves a guide that owns its root onto the new scalp; returns whether it moved and the scale
// its shape took.
bool moveRootedGuide(HierarchyGuide& g, const ScalpTransfer& transfer, float& shapeScale) {
    const ScalpMesh& oldScalp = transfer.oldScalp();
    const bool keepLengths = transfer.options().keepGuideLengths;
    const Vec3f p0 = g.points.front();
    const bool rootValid = oldScalp.isValidRoot(g.root);
    if (!transfer.byBounds()) {
        const TransferredPoint m = rootValid ? transfer.map(g.root) : transfer.mapPoint(p0);
        if (m.surface.location.face < 0)
            return false;
        shapeScale = keepLengths ? 1.0f : m.scale;
        for (Vec3f& p : g.points)
            p = m.surface.position + m.rotation * ((p - p0) * shapeScale);
        g.frameUp = m.rotation * g.frameUp;
        g.root = m.surface.location;
        return true;
    }
    const BoundsFit& fit = transfer.fit();
    const SurfacePoint onNew = transfer.newScalp().closestPoint(fit.apply(p0), kNoDistanceLimit);
    if (onNew.location.face < 0)
        return false;
    shapeScale = keepLengths ? 1.0f : fit.scale;
    const Vec3f oldNormal = normalized(
        rootValid ? oldScalp.normalAt(g.root) : oldScalp.closestPoint(p0, kNoDistanceLimit).normal);
    const MinimalRotation turn = surfaceTurn(oldNormal, normalized(onNew.normal));
    for (Vec3f& p : g.points)
        p = onNew.position + turn.apply((p - p0) * shapeScale);
    g.frameUp = turn.apply(g.frameUp);
    g.root = onNew.location;
    return true;
}

} // namespace

void GuideHierarchy::transfer(const ScalpTransfer& transfer) {
    invalidateHash();
    const ScalpMesh& newScalp = transfer.newScalp();
    if (newScalp.triangles().empty())
        throw std::invalid_argument("transfer: the new scalp has no faces");
    refresh(&transfer.oldScalp());

    const std::size_t n = guides.size();
    std::vector<float> shapeScale(n, 1.0f);
    std::vector<char> moved(n, 0);
    parallelFor(
        0, n,
        [&](std::size_t i) {
            HierarchyGuide& g = guides[i];
            if (g.followsParent() || g.points.empty())
                return;
            if (moveRootedGuide(g, transfer, shapeScale[i])) {
                moved[i] = 1;
                g.rootLocal.clear();
            }
        },
        transferGrain);

    // Guides that did not move take the scale of their nearest moved ancestor: following
    // children their parent's, so their tubes keep their proportions.
    const float unmovedScale =
        !transfer.byBounds() || transfer.options().keepGuideLengths ? 1.0f : transfer.fit().scale;
    parallelFor(
        0, n,
        [&](std::size_t i) {
            std::size_t at = i;
            for (std::size_t steps = 0; !moved[at] && steps < n; ++steps) {
                const uint64_t parent = guides[at].parent;
                const auto it = parent == 0 ? guideIndex_.end() : guideIndex_.find(parent);
                if (it == guideIndex_.end())
                    break;
                at = it->second;
            }
            const float d = moved[at] ? shapeScale[at] : unmovedScale;
            HierarchyGuide& g = guides[i];
            g.tube.scaleWidth(d);
            if (g.followsParent())
                for (Vec3f& o : g.offsets)
                    o.z *= d;
        },
        transferGrain);

    refresh(&newScalp);
}

void GuideHierarchy::transfer(const ScalpMesh& oldScalp, const ScalpMesh& newScalp,
                              const BoundsFit& move) {
    transfer(ScalpTransfer(oldScalp, newScalp, move));
}

} // namespace velloran
