/*
 * Derives guides again from what they store. A guide that follows its parent is rebuilt from the
 * parent's points and frames plus its own offsets; any other guide is placed on the scalp from its
 * root-local shape, or from its points when that shape is not usable. The refresh calls pick
 * positions in guides, order them by level and give them to refreshInOrder, which cuts them into
 * runs of equal level for refreshRun. A child reads its parent's current points, so parents must
 * be finished first. computeOffsets goes the other way, from a child's points to the offsets that
 * buildChild reads.
 */
#include "guides/GuideHierarchy.h"

#include "guides/RootBend.h"
#include "guides/orientFrameUp.h"
#include "guides/scalpRoll.h"
#include "guides/snapPolylineToScalp.h"
#include "mesh/ScalpMesh.h"
#include "strands/Polyline.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace velloran {

namespace {

// Same-level runs this long go to the pool; smaller ones stay on the calling thread. On a scalp
// a guide's derivation is mostly closest-point searches, some 10 us, so a brush dab's few
// guides already pay for the hand-off two at a time; a parent's frames cost about 1 us.
constexpr std::size_t parallelRunLength = 8;
constexpr std::size_t refreshGrain = 2;
constexpr std::size_t framesGrain = 16;

// Place of point i along the guide, counted by index and not by length: i = 1 of n = 5 gives 0.25.
// A lone point counts as the root, which also avoids a division by zero.
float shareAt(std::size_t i, std::size_t n) {
    return n < 2 ? 0.0f : static_cast<float>(i) / static_cast<float>(n - 1);
}

// A null scalp and one without triangles are treated alike: surface steps are skipped, while
// followers are still built from their parents.
bool hasTriangles(const ScalpMesh* scalp) { return scalp && !scalp->triangles().empty(); }

// Reverses the points and the per-point lists that run along them.
void reverseGuide(HierarchyGuide& g) {
    std::reverse(g.points.begin(), g.points.end());
    // A list whose length differs from the point count does not pair with the points and keeps its
    // order.
    for (auto& [name, values] : g.pointAttributes)
        if (values.size() == g.points.size())
            std::reverse(values.begin(), values.end());
}

} // namespace

void GuideHierarchy::refresh(const ScalpMesh* scalp) {
    invalidateHash();
    if (hasTriangles(scalp)) {
        const uint64_t topology = scalp->topologyHash();
        // Root-local shapes belong to the topology they were computed on, so a different one drops
        // them and deriveGuide works from the points instead. A stored 0 means no topology is
        // known yet, and the shapes stay.
        if (scalpTopology != 0 && scalpTopology != topology)
            for (HierarchyGuide& g : guides)
                if (!g.followsParent())
                    g.rootLocal.clear();
        scalpTopology = topology;
    }
    std::vector<std::size_t> positions(guides.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        positions[i] = i;
    refreshInOrder(orderByLevel(positions), scalp);
}

// Listed guides stay as they are, even one that descends from another listed guide; only the rest
// of their trees is derived.
void GuideHierarchy::refreshDescendants(const ScalpMesh* scalp, const std::vector<uint64_t>& ids) {
    invalidateHash();
    refreshInOrder(withDescendants(ids, false), scalp);
}

void GuideHierarchy::refreshGuideTrees(const ScalpMesh* scalp, const std::vector<uint64_t>& ids) {
    invalidateHash();
    refreshInOrder(withDescendants(ids, true), scalp);
}

// Walks down the parent links from the given ids and returns positions in guides, ordered by
// level. Unknown ids are skipped. A child counts whether or not it follows its parent.
std::vector<std::size_t> GuideHierarchy::withDescendants(const std::vector<uint64_t>& ids,
                                                         bool includeGiven) const {
    std::unordered_map<uint64_t, std::vector<std::size_t>> children;
    for (std::size_t i = 0; i < guides.size(); ++i)
        if (guides[i].parent != 0)
            children[guides[i].parent].push_back(i);
    std::unordered_set<uint64_t> listed;
    std::vector<std::size_t> stack;
    for (const uint64_t id : ids)
        if (const auto it = guideIndex_.find(id); it != guideIndex_.end()) {
            listed.insert(id);
            stack.push_back(it->second);
        }
    std::vector<bool> taken(guides.size(), false);
    std::vector<std::size_t> result;
    while (!stack.empty()) {
        const std::size_t pos = stack.back();
        stack.pop_back();
        // A position can be stacked twice, when an id is repeated or lies below another given one.
        // The check also ends the walk when a guide is its own ancestor.
        if (taken[pos])
            continue;
        taken[pos] = true;
        // A listed guide left out of the result is still walked through, so its children are
        // reached.
        if (includeGiven || listed.count(guides[pos].id) == 0)
            result.push_back(pos);
        if (const auto it = children.find(guides[pos].id); it != children.end())
            stack.insert(stack.end(), it->second.begin(), it->second.end());
    }
    return orderByLevel(result);
}

// Equal levels must stand next to each other in positions, lower levels first: levels 0, 0, 1, 1,
// 1 give runs of 2 and 3. A guide of an unknown group counts as level 0.
void GuideHierarchy::refreshInOrder(const std::vector<std::size_t>& positions,
                                    const ScalpMesh* scalp) {
    invalidateHash();
    const auto levels = levelsByGroup();
    const auto levelOf = [&](std::size_t pos) {
        const auto it = levels.find(guides[pos].group);
        return it == levels.end() ? 0 : it->second;
    };
    // Keyed by position in guides and kept across runs. An entry holds only while its parent is
    // not derived again after it was filled, which the parents-first order ensures.
    FramesCache frames;
    for (std::size_t begin = 0; begin < positions.size();) {
        const int level = levelOf(positions[begin]);
        std::size_t end = begin + 1;
        while (end < positions.size() && levelOf(positions[end]) == level)
            ++end;
        refreshRun(positions.data() + begin, end - begin, scalp, frames);
        begin = end;
    }
}

void GuideHierarchy::refreshRun(const std::size_t* positions, std::size_t count,
                                const ScalpMesh* scalp, FramesCache& frames) {
    const auto parentPosition = [&](const HierarchyGuide& g) -> const std::size_t* {
        if (!g.followsParent())
            return nullptr;
        const auto it = guideIndex_.find(g.parent);
        return it == guideIndex_.end() ? nullptr : &it->second;
    };
    bool parallel = count >= parallelRunLength;
    // Only a run with followers can hold a parent of another of its guides.
    if (parallel && std::any_of(positions, positions + count,
                                [&](std::size_t pos) { return guides[pos].followsParent(); })) {
        std::unordered_set<uint64_t> runIds;
        for (std::size_t k = 0; k < count; ++k)
            runIds.insert(guides[positions[k]].id);
        // A parent in the same run would have to be finished before its child, which parallel
        // tasks do not promise. One such pair sends the whole run to the serial loop, where the
        // given order holds.
        for (std::size_t k = 0; k < count && parallel; ++k) {
            const HierarchyGuide& g = guides[positions[k]];
            parallel = !(g.followsParent() && runIds.count(g.parent) != 0);
        }
    }
    if (!parallel) {
        for (std::size_t k = 0; k < count; ++k) {
            HierarchyGuide& g = guides[positions[k]];
            const std::vector<StrandFrame>* parentFrames = nullptr;
            if (const std::size_t* p = parentPosition(g)) {
                // Computed when the first child asks, so a parent earlier in this run already has
                // its new points; later siblings reuse the entry.
                auto [it, added] = frames.try_emplace(*p);
                if (added)
                    it->second = guides[*p].frames();
                parentFrames = &it->second;
            }
            rederive(g, scalp, parentFrames);
        }
        return;
    }
    // Each parent's frames once, shared by its children; filled here between the two loops.
    std::vector<std::size_t> missing;
    // Siblings share a parent: ten children of one parent add a single position to missing.
    std::unordered_set<std::size_t> queued;
    for (std::size_t k = 0; k < count; ++k)
        if (const std::size_t* p = parentPosition(guides[positions[k]]))
            if (frames.count(*p) == 0 && queued.insert(*p).second)
                missing.push_back(*p);
    std::vector<std::vector<StrandFrame>> computed(missing.size());
    parallelFor(
        0, missing.size(), [&](std::size_t i) { computed[i] = guides[missing[i]].frames(); },
        framesGrain);
    for (std::size_t i = 0; i < missing.size(); ++i)
        frames.emplace(missing[i], std::move(computed[i]));
    // The cache is filled and looked up on the calling thread only; the tasks get plain pointers
    // into it.
    std::vector<const std::vector<StrandFrame>*> parentFrames(count, nullptr);
    for (std::size_t k = 0; k < count; ++k)
        if (const std::size_t* p = parentPosition(guides[positions[k]]))
            parentFrames[k] = &frames.at(*p);
    // Each task writes its own guide and reads a parent outside the run, so a position must not
    // occur twice in a run.
    parallelFor(
        0, count, [&](std::size_t k) { rederive(guides[positions[k]], scalp, parentFrames[k]); },
        refreshGrain);
}

void GuideHierarchy::refreshGuide(HierarchyGuide& g, const ScalpMesh* scalp,
                                  const std::vector<StrandFrame>* parentFrames) {
    invalidateHash();
    rederive(g, scalp, parentFrames);
}

// Runs on several threads at once, so it leaves invalidateHash to its callers. The normal and the
// twist come after deriveGuide because they are read from the new root and points; without a scalp
// both keep their values.
void GuideHierarchy::rederive(HierarchyGuide& g, const ScalpMesh* scalp,
                              const std::vector<StrandFrame>* parentFrames) {
    deriveGuide(g, scalp, parentFrames);
    if (!hasTriangles(scalp))
        return;
    if (scalp->isValidRoot(g.root))
        g.rootNormal = scalp->normalAt(g.root);
    if (g.tube.isShaped() && g.points.size() >= 2)
        g.tube.extraTwist = scalpRoll(g.points, g.frames(), g.tube, *scalp, widthScale_);
    else
        g.tube.extraTwist.clear();
}

void GuideHierarchy::deriveGuide(HierarchyGuide& g, const ScalpMesh* scalp,
                                 const std::vector<StrandFrame>* parentFrames) {
    // A follower whose parent is not found keeps its points.
    if (g.followsParent()) {
        if (const HierarchyGuide* parent = guide(g.parent))
            buildChild(g, *parent, scalp, parentFrames);
        return;
    }
    if (!hasTriangles(scalp) || g.points.size() < 2)
        return;
    if (g.hasUsableRootLocal(*scalp)) {
        g.placeFromRootLocal(*scalp, widthScale_);
        if (g.reorientFrame) {
            g.frameUp = orientFrameUp(g.points, scalp->normalAt(g.root), g.frameUp);
            g.computeFrameUpLocal(*scalp);
            g.reorientFrame = false;
        }
        return;
    }
    // New points on a root already on the scalp keep it: snapped afresh, the root would move by
    // rounding at every reshaping.
    const bool keepRoot = g.keepsRoot() && scalp->isValidRoot(g.root);
    if (!keepRoot) {
        // Only a primary without a root face may be turned round. Its old frameUp went with the
        // other end, so a new perpendicular is taken at the new root.
        if (g.parent == 0 && g.root.face < 0 && rootIsAtEnd(g.points, *scalp)) {
            reverseGuide(g);
            g.frameUp = anyPerpendicular(rootDirection(g.points));
        }
        g.root = snapPolylineToScalp(g.points, *scalp);
    }
    if ((g.tube.isShaped() || g.reorientFrame) && scalp->isValidRoot(g.root))
        g.frameUp = orientFrameUp(g.points, scalp->normalAt(g.root), g.frameUp);
    g.reorientFrame = false;
    if (keepRoot)
        g.refitRootLocal(*scalp, widthScale_);
    else
        g.computeRootLocal(*scalp, widthScale_);
    // Placed back from the stored shape, so the next refresh on this scalp, which places the
    // guide from it, gives the same bits.
    if (g.hasUsableRootLocal(*scalp))
        g.placeFromRootLocal(*scalp, widthScale_);
}

// Sets the child's points, frameUp and root only; unlike rederive it leaves the root normal and
// the tube's twist alone.
void GuideHierarchy::deriveChild(HierarchyGuide& child, const HierarchyGuide& parent,
                                 const ScalpMesh* scalp,
                                 const std::vector<StrandFrame>* parentFrames) {
    invalidateHash();
    buildChild(child, parent, scalp, parentFrames);
}

// Everything is read from the parent before the child changes: a child may be its own parent.
void GuideHierarchy::buildChild(HierarchyGuide& child, const HierarchyGuide& parent,
                                const ScalpMesh* scalp,
                                const std::vector<StrandFrame>* parentFrames) {
    const std::size_t n = parent.points.size();
    const float s = widthScale_;
    std::vector<StrandFrame> ownFrames;
    // Frames are used point by point, so a list of another length is replaced by the parent's own.
    if (!parentFrames || parentFrames->size() != n) {
        ownFrames = parent.frames();
        parentFrames = &ownFrames;
    }
    const std::vector<StrandFrame>& frames = *parentFrames;
    // The child's own storage, every point overwritten: a new vector would free it here, and a
    // pool freeing storage a copy made on another thread waits on that thread's allocator lock.
    std::vector<Vec3f> points;
    if (&child != &parent)
        points = std::move(child.points);
    points.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float t = shareAt(i, n);
        // Offsets are sampled by share, so their count may differ from the parent's. x and y lie
        // in the tube's profile, z runs along the tangent in units of the width scale: z = 0.5 at
        // s = 2 moves the point by 1.
        const Vec3f o = samplePointList(child.offsets, t);
        const Vec3f across = parent.tube.sample(t).fromProfile(o.x, o.y, s);
        const StrandFrame& f = frames[i];
        points[i] =
            parent.points[i] + f.normal * across.x + f.binormal * across.y + f.tangent * (o.z * s);
    }
    Vec3f frameUp = child.frameUp;
    if (parent.tube.isShaped() && n > 0)
        frameUp = frames[0].normal;
    StrandRoot root = child.root;
    if (hasTriangles(scalp) && n > 0) {
        if (n >= 2) {
            const RootBend bend = rootBend(parent, frames, s);
            if (bend.active) {
                // The shift is found once, at the root, and fades along the guide by the bend's
                // weight.
                const Vec3f delta = points[0] - parent.points[0];
                const Vec3f shift = bend.rotation.apply(delta) - delta;
                for (std::size_t i = 0; i < n; ++i)
                    points[i] += shift * bend.weight(shareAt(i, n));
            }
        }
        SurfacePoint found;
        if (scalp->isValidRoot(parent.root)) {
            // The parent's root is itself on the scalp, so the closest point is no farther than
            // that: a distance of 2 gives a limit of 2.02 plus 1e-6. The margins cover rounding
            // and a distance of zero.
            const float reach = length(scalp->positionAt(parent.root) - points[0]);
            found = scalp->closestPoint(points[0], 1.01f * reach + 1e-6f);
        }
        // Reached with no valid parent root or nothing found within the limit; the whole scalp is
        // searched.
        if (found.location.face < 0)
            found = scalp->closestPoint(points[0], std::numeric_limits<float>::infinity());
        if (found.location.face >= 0) {
            const Vec3f delta = found.position - points[0];
            for (std::size_t i = 0; i < n; ++i) {
                // The root lands fully on the scalp and the tip stays: five points get weights 1,
                // 0.5625, 0.25, 0.0625 and 0.
                const float w = 1.0f - shareAt(i, n);
                points[i] += delta * (w * w);
            }
            root = found.location;
        }
    }
    child.points = std::move(points);
    child.frameUp = frameUp;
    child.root = root;
}

// Undoes the bend and tube steps of buildChild, but not its pull onto the scalp. A child with
// another point count is resampled first, so that its points pair with the parent's.
std::vector<Vec3f> GuideHierarchy::computeOffsets(const HierarchyGuide& child,
                                                  const HierarchyGuide& parent) const {
    const std::size_t n = parent.points.size();
    const float s = widthScale_;
    const std::vector<Vec3f> points =
        child.points.size() == n
            ? child.points
            : resamplePolyline(child.points.data(), child.points.size(), n, 1.0f);
    const std::vector<StrandFrame> frames = parent.frames();
    RootBend bend;
    if (n >= 2)
        bend = rootBend(parent, frames, s);
    Vec3f unbend;
    if (bend.active) {
        const Vec3f delta = points[0] - parent.points[0];
        // Only the bent offset is known here, so the inverse turn recovers the straight one, and
        // their difference is the shift buildChild adds. A bent (0, 1, 0) that turns back to (1,
        // 0, 0) gives (-1, 1, 0).
        unbend = delta - bend.inverse.apply(delta);
    }
    std::vector<Vec3f> offsets(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float t = shareAt(i, n);
        Vec3f d = points[i];
        if (bend.active)
            d -= unbend * bend.weight(t);
        d -= parent.points[i];
        const StrandFrame& f = frames[i];
        const ProfilePoint q =
            parent.tube.sample(t).toProfile(dot(d, f.normal), dot(d, f.binormal), s);
        // Division by s matches the product in buildChild, so widthScale_ must not be zero.
        offsets[i] = {q.x, q.y, dot(d, f.tangent) / s};
    }
    return offsets;
}

} // namespace velloran
