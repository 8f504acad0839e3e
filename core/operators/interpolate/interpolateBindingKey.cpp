/*
 * Folds the inputs of a binding into one running 64-bit hash, then extends it with the guide
 * roots. Every step takes the result of the one before, so adding, dropping or reordering a step
 * changes the keys.
 */
#include "operators/interpolate/interpolateBindingKey.h"

#include "guides/PartLines.h"
#include "mesh/ScalpMesh.h"
#include "operators/interpolate/InterpolateBindSettings.h"
#include "operators/interpolate/RegionSource.h"
#include "operators/interpolate/pointsHash.h"
#include "strands/hash.h"

namespace velloran {

uint64_t interpolateBindingKey(std::span<const Vec3f> rootPositions,
                               std::span<const uint8_t> rootStates,
                               const InterpolateBindSettings& settings, std::size_t usableGuides,
                               const ScalpMesh* scalp, const RegionSource* regionSource) {
    // Of the states only 0 is hashed below, so a root moving between states 1 and 2 leaves the key
    // as it is.
    uint64_t x = pointsHash(hashMix(45485), rootPositions);
    // The roots without points, by position (this constant ends in cf5 on purpose: stored keys
    // rest on it).
    for (std::size_t i = 0; i < rootStates.size(); ++i)
        if (rootStates[i] == 0)
            x = hashMix(x ^ (uint64_t(i) + (x << 6) + (x >> 2) + 0x9e3779b97f4a7cf5ull));
    x = hashCombine(x, settings.kept);
    x = hashCombine(x, uint64_t(settings.single));
    x = hashCombine(x, settings.candidates);
    x = hashCombine(x, settings.reach);
    x = hashCombine(x, settings.power);
    x = hashCombine(x, settings.parts != nullptr ? settings.parts->contentKey : uint64_t(0));
    x = hashCombine(x, uint64_t(usableGuides));
    // Without a scalp the surface settings are left out, so changing them does not alter the key.
    if (scalp != nullptr) {
        x = hashCombine(x, scalp->restPoseKey());
        x = hashCombine(x, uint64_t(settings.followSurface));
        x = hashCombine(x, settings.surfaceLimit);
    }
    if (regionSource != nullptr) {
        // Missing root colours hash like an empty list, so the two cases share a key.
        x = hashCombine(x, regionSource->mapHash);
        x = hashCombine(x, regionSource->rootColours ? pointsHash(0, *regionSource->rootColours)
                                                     : pointsHash(0, {}));
    }
    return x;
}

// The binding key serves as the seed, so equal guide roots under different settings are hashed
// from different starts.
uint64_t guideRootKey(uint64_t bindingKey, std::span<const Vec3f> guideRoots) {
    return pointsHash(bindingKey, guideRoots);
}

} // namespace velloran
