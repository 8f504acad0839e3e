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

float squaredGap(float lowA, float highA, float lowB, float highB) {
    const float gap = std::max({0.0f, lowA - highB, lowB - highA});
    return gap * gap;
}

float boxDistance2(const Vec3f& lowA, const Vec3f& highA, const Vec3f& lowB, const Vec3f& highB) {
    return squaredGap(lowA.x, highA.x, lowB.x, highB.x) +
           squaredGap(lowA.y, highA.y, lowB.y, highB.y) +
           squaredGap(lowA.z, highA.z, lowB.z, highB.z);
}

bool sameFront(const SurfaceFronts* a, const SurfaceFronts* b, std::size_t g) {
    return a == nullptr || b == nullptr || a->fronts()[g] == b->fronts()[g];
}

} // namespace

BindingReuse findReuse(const Binding* previous, uint64_t key,
                       const std::vector<Vec3f>& rootPositions,
                       const std::vector<uint8_t>& rootStates, const BindingGuides& guides,
                       bool sameRegions) {
    BindingReuse reuse;
    const std::size_t count = guides.roots.size();
    if (previous == nullptr || previous->key != key || !sameRegions ||
        previous->rootCount != rootPositions.size() || previous->guideRoots.size() != count ||
        previous->guideReach.size() != count || previous->regionReach.size() != count ||
        (previous->fronts == nullptr) != (guides.fronts == nullptr))
        return reuse;
    std::vector<Vec3f> changed;
    std::size_t changedGuides = 0;
    for (std::size_t g = 0; g < count; ++g) {
        const bool moved = !sameBits(previous->guideRoots[g], guides.roots[g]);
        if (moved)
            changed.push_back(previous->guideRoots[g]);
        if (moved || !sameBits(previous->guideReach[g], guides.reach[g]) ||
            !sameBits(previous->regionReach[g], guides.regionReach[g]) ||
            !sameFront(previous->fronts.get(), guides.fronts, g)) {
            changed.push_back(guides.roots[g]);
            ++changedGuides;
        }
    }
    if (2 * changedGuides > count)
        return reuse;
    reuse.previous = previous;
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
            for (std::size_t s = 0; s + 1 < chunk.offsets.size(); ++s) {
                const std::size_t r = first + s;
                if (rootStates[r] == 0 || chunk.exactRadius[s] == 0)
                    continue;
                const float radius2 = chunk.searchRadius2[s];
                const Vec3f& p = rootPositions[r];
                if (boxDistance2(p, p, low, high) > radius2 * 1.001f + 1e-12f) {
                    reuse.rootValid[r] = 1;
                    continue;
                }
                float nearest2 = 0.0f;
                changedIndex.nearest(p, &nearest2);
                reuse.rootValid[r] = nearest2 > radius2 ? 1 : 0;
            }
        },
        4);
    return reuse;
}

} // namespace velloran
