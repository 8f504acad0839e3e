/*
 * Compares the guides of a new binding with those of the previous one and marks the chunks and
 * roots whose old entries still hold. findReuse lists the changed guide positions, then makes two
 * passes over the chunks: the first tests a chunk's box as a whole, the second tests the roots of
 * the chunks that failed. For those, changesNear narrows the list to the points near the roots
 * still in doubt, and beyondChanges settles each root. The second pass reads the chunk marks of
 * the first, so their order matters.
 */
#include "operators/interpolate/BindingReuse.h"

#include "mesh/PointIndex.h"
#include "mesh/SurfaceFronts.h"
#include "operators/interpolate/Binding.h"
#include "operators/interpolate/sameBits.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// Overlapping intervals give 0. For [0, 1] and [3, 4] the gap is max(0, 0 - 4, 3 - 1) = 2, so 4 is
// returned.
float squaredGap(float lowA, float highA, float lowB, float highB) {
    const float gap = std::max({0.0f, lowA - highB, lowB - highA});
    return gap * gap;
}

// A point is passed as a box whose two corners are equal. The axes are added in the order
// distanceSquared uses, so rounding cannot lift this bound above the distance computed for a point
// inside the box.
float boxDistance2(const Vec3f& lowA, const Vec3f& highA, const Vec3f& lowB, const Vec3f& highB) {
    return squaredGap(lowA.x, highA.x, lowB.x, highB.x) +
           squaredGap(lowA.y, highA.y, lowB.y, highB.y) +
           squaredGap(lowA.z, highA.z, lowB.z, highB.z);
}

// PointIndex's squared distance: the same sum in the same order.
float distanceSquared(const Vec3f& point, const Vec3f& query) {
    const float dx = point.x - query.x;
    const float dy = point.y - query.y;
    const float dz = point.z - query.z;
    return (dx * dx + dy * dy) + dz * dz;
}

bool allFinite(const Vec3f& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool hasNaN(const Vec3f& p) { return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z); }

// A null on either side counts as equal. findReuse has already refused the case where just one
// binding has fronts, so here null means that neither has.
bool sameFront(const SurfaceFronts* a, const SurfaceFronts* b, std::size_t g) {
    return a == nullptr || b == nullptr || a->fronts()[g] == b->fronts()[g];
}

} // namespace

detail::NearChanges detail::changesNear(const std::vector<Vec3f>& changed, const Vec3f& low,
                                        const Vec3f& high, float radius2) {
    NearChanges near;
    for (const Vec3f& q : changed) {
        // The NaN test has to come first: std::max drops a NaN gap and yields 0 for that axis, so
        // a NaN point could be left out on the strength of another axis and then pass for a point
        // at a known distance.
        if (!hasNaN(q) && boxDistance2(low, high, q, q) > radius2)
            near.othersLeftOut = true;
        else
            near.points.push_back(q);
    }
    return near;
}

// The nearest squared distance is the least that is a number, NaN when none is: above r2 when
// every number is and there is one. A point left out is a number above r2.
bool detail::beyondChanges(const NearChanges& near, const Vec3f& p, float r2) {
    bool number = near.othersLeftOut;
    for (const Vec3f& q : near.points) {
        const float d = distanceSquared(q, p);
        if (d != d)
            continue;
        // A distance equal to r2 counts as reached, since a guide at the very edge can alter the
        // candidate set. An infinite r2 is never exceeded, so such a root is not kept.
        if (!(d > r2))
            return false;
        number = true;
    }
    return number;
}

BindingReuse findReuse(const Binding* previous, uint64_t key,
                       const std::vector<Vec3f>& rootPositions,
                       const std::vector<uint8_t>& rootStates, const BindingGuides& guides,
                       bool sameRegions) {
    BindingReuse reuse;
    const std::size_t count = guides.roots.size();
    // The size checks also guard the indexing in the loop below. The empty result has a null
    // previous, for which rootKept answers false for every root.
    if (previous == nullptr || previous->key != key || !sameRegions ||
        previous->rootCount != rootPositions.size() || previous->guideRoots.size() != count ||
        previous->guideReach.size() != count || previous->regionReach.size() != count ||
        (previous->fronts == nullptr) != (guides.fronts == nullptr))
        return reuse;
    std::vector<Vec3f> changed;
    std::size_t changedGuides = 0;
    for (std::size_t g = 0; g < count; ++g) {
        const bool moved = !sameBits(previous->guideRoots[g], guides.roots[g]);
        // A moved guide adds both its old and its new position: leaving the old place can let
        // another guide in, and arriving at the new one can push a guide out.
        if (moved)
            changed.push_back(previous->guideRoots[g]);
        if (moved || !sameBits(previous->guideReach[g], guides.reach[g]) ||
            !sameBits(previous->regionReach[g], guides.regionReach[g]) ||
            !sameFront(previous->fronts.get(), guides.fronts, g)) {
            changed.push_back(guides.roots[g]);
            ++changedGuides;
        }
    }
    // Counts guides, not listed points: with 10 guides, 5 changed ones go on and 6 give up.
    if (2 * changedGuides > count)
        return reuse;
    reuse.previous = previous;
    // Chunks start as kept and roots as not kept, so with no changes the chunk marks alone hand
    // everything over. One byte per mark lets threads write neighbouring elements without a data
    // race.
    reuse.chunkValid.assign(previous->chunks.size(), 1);
    reuse.rootValid.assign(previous->rootCount, 0);
    if (changed.empty())
        return reuse;
    Vec3f low = changed[0];
    Vec3f high = changed[0];
    for (const Vec3f& p : changed) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    parallelFor(
        0, previous->chunks.size(),
        [&](std::size_t c) {
            const BindingChunk& chunk = *previous->chunks[c];
            // Keeping a whole chunk needs exact, finite radii and a clear margin: a largest
            // squared radius of 4 needs a box distance above about 4.04. Closer cases go to the
            // second pass.
            reuse.chunkValid[c] =
                !chunk.hasRoots || (chunk.allExact && std::isfinite(chunk.maxRadius2) &&
                                    chunk.maxRadius2 * 1.01f + 1e-9f <
                                        boxDistance2(chunk.boxMin, chunk.boxMax, low, high));
        },
        16);
    const PointIndex changedIndex(changed);
    parallelFor(
        0, previous->chunks.size(),
        [&](std::size_t c) {
            if (reuse.chunkValid[c])
                return;
            const BindingChunk& chunk = *previous->chunks[c];
            const std::size_t first = c * bindingChunkSize;
            const std::size_t roots = chunk.offsets.size() - 1;
            // The roots left to test, their box and largest radius: most changed points lie
            // beyond it, and each root compares with the few others instead of searching.
            std::vector<uint8_t> tested(roots, 0);
            Vec3f boxLow{};
            Vec3f boxHigh{};
            float widest = 0.0f;
            bool any = false;
            for (std::size_t s = 0; s < roots; ++s) {
                const std::size_t r = first + s;
                // The mark stays 0, so a root without points or with a tie at its edge is not kept
                // here.
                if (rootStates[r] == 0 || chunk.exactRadius[s] == 0)
                    continue;
                const float radius2 = chunk.searchRadius2[s];
                const Vec3f& p = rootPositions[r];
                // A cheap test against the box of all changes, which settles distant roots without
                // looking at single points.
                if (boxDistance2(p, p, low, high) > radius2 * 1.001f + 1e-12f) {
                    reuse.rootValid[r] = 1;
                    continue;
                }
                // Such a root would spoil the finite box and the largest radius that changesNear
                // relies on, so it queries the index by itself.
                if (!allFinite(p) || std::isnan(radius2)) {
                    float nearest2 = 0.0f;
                    changedIndex.nearest(p, &nearest2);
                    reuse.rootValid[r] = nearest2 > radius2 ? 1 : 0;
                    continue;
                }
                tested[s] = 1;
                // The first root starts the box; growing it from the zero corners would pull in
                // the origin.
                boxLow = any ? Vec3f{std::min(boxLow.x, p.x), std::min(boxLow.y, p.y),
                                     std::min(boxLow.z, p.z)}
                             : p;
                boxHigh = any ? Vec3f{std::max(boxHigh.x, p.x), std::max(boxHigh.y, p.y),
                                      std::max(boxHigh.z, p.z)}
                              : p;
                widest = any ? std::max(widest, radius2) : radius2;
                any = true;
            }
            if (!any)
                return;
            // The box holds each tested root and widest is at least its radius, as beyondChanges
            // requires.
            const detail::NearChanges near = detail::changesNear(changed, boxLow, boxHigh, widest);
            for (std::size_t s = 0; s < roots; ++s)
                if (tested[s] != 0)
                    reuse.rootValid[first + s] =
                        detail::beyondChanges(near, rootPositions[first + s],
                                              chunk.searchRadius2[s])
                            ? 1
                            : 0;
        },
        4);
    return reuse;
}

} // namespace velloran
