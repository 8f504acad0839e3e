#pragma once

#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class SurfaceFronts;
struct RegionSource;
struct RootPartSide;
struct RegionSplit;

// Roots per chunk: root r is slot r % bindingChunkSize of chunk r / bindingChunkSize.
inline constexpr std::size_t bindingChunkSize = 256;
// The most entries a root is bound to: 4 x 16 + 2 candidates.
inline constexpr std::size_t maxBindingEntries = 66;

// The roots of one run of 256 strands bound to their guides. Never changed after its build, so
// successive bindings share the chunks nothing reached.
struct BindingChunk {
    // Roots + 1 values: the entries of root i are [offsets[i], offsets[i + 1]).
    std::vector<uint32_t> offsets;
    // Guide indices are 32-bit (more than 65535 guides).
    bool wideIndices = false;
    std::vector<uint16_t> guides16;
    std::vector<uint32_t> guides32;
    // Weight of every entry, stored as q - 1 for the weight q / 65536; a root's sum is exactly 1.
    std::vector<uint16_t> weights;
    // Ascending entry indices carrying a twist (radians), and those twists.
    std::vector<uint32_t> twistEntries;
    std::vector<float> twistValues;
    // Per root: squared (surface, where measured) distance to its nearest guide; 0 unbound.
    std::vector<float> nearestDistance2;
    // Per root: 1 when it has entries; 0 leaves the strand as it came in.
    std::vector<uint8_t> bound;
    // Per root: squared distance of the farthest candidate kept; +inf when the search found no
    // more guides than it kept.
    std::vector<float> searchRadius2;
    // Per root: 1 when searchRadius2 alone decides the candidate set (no tie at its edge).
    std::vector<uint8_t> exactRadius;
    // Over the roots that have points.
    Vec3f boxMin;
    Vec3f boxMax;
    float maxRadius2 = 0.0f;
    bool allExact = true;
    bool hasRoots = false;

    // The guide index of entry e at the chunk's width.
    uint32_t guideAt(std::size_t e) const { return wideIndices ? guides32[e] : guides16[e]; }
};

// Every strand root bound to up to 66 weighted guides, one chunk per 256 roots. Shared as a
// pointer to const once built.
struct Binding {
    std::vector<std::shared_ptr<const BindingChunk>> chunks;
    uint64_t rootCount = 0;
    std::shared_ptr<const std::vector<Vec3f>> rootPositions;
    // 0 the strand has no points, 1 outside the preview subset, 2 active.
    std::shared_ptr<const std::vector<uint8_t>> rootStates;
    uint64_t key = 0;
    std::vector<Vec3f> guideRoots;
    // Reach among all guides and within the guide's own region; +inf when unlimited.
    std::vector<float> guideReach;
    std::shared_ptr<const RegionSource> regionSource;
    std::shared_ptr<const RegionSplit> regionSplit;
    std::vector<float> regionReach;
    std::shared_ptr<const std::vector<StrandRoot>> rootLocations;
    std::vector<StrandRoot> guideLocations;
    std::shared_ptr<const SurfaceFronts> fronts;
    // Per root, with part lines: its side of the nearest line, kept for later rebinds; null
    // without part lines.
    std::shared_ptr<const std::vector<RootPartSide>> rootParts;
};

} // namespace velloran
