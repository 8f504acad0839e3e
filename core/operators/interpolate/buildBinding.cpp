/*
 * Builds a binding in stages that feed each other: the guides are grouped by region, their reaches
 * measured, the surface fronts spread, and from these it is decided which parts of the previous
 * binding still hold. Candidate grids are then made for the roots left to bind, and the chunks are
 * filled in parallel. A chunk stores its roots' entries back to back, with offsets marking where
 * each root's entries end. Chunks still valid are handed on by pointer, so a chunk must not be
 * altered once its binding is returned.
 */
#include "operators/interpolate/buildBinding.h"

#include "mesh/SurfaceFronts.h"
#include "operators/interpolate/Binding.h"
#include "operators/interpolate/BindingReuse.h"
#include "operators/interpolate/GuideRegion.h"
#include "operators/interpolate/RegionSplit.h"
#include "operators/interpolate/RootBinder.h"
#include "operators/interpolate/entryValues.h"
#include "operators/interpolate/markRegionRoots.h"
#include "operators/interpolate/rootPartSides.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <array>
#include <limits>

namespace velloran {

namespace {

constexpr float infinity = std::numeric_limits<float>::infinity();

// Without parts the list stays empty rather than holding one blank hit per guide, so its size
// can't be taken for the guide count.
std::vector<PartHit> guidePartHits(const std::vector<Vec3f>& guideRoots, const PartLines* parts) {
    std::vector<PartHit> hits;
    if (parts == nullptr)
        return hits;
    hits.resize(guideRoots.size());
    parallelFor(
        0, guideRoots.size(), [&](std::size_t g) { hits[g] = parts->nearest(guideRoots[g], {}); },
        256);
    return hits;
}

// The radius each guide's front spreads to: its region's, or the larger of that and its
// all-guides radius when an active root lies in no region and may bind it from there.
std::vector<float> frontRadii(const std::vector<GuideRegion>& regions, const RegionSplit* split,
                              const std::vector<float>& allRadius,
                              const std::vector<float>& regionRadius, bool outsideActive) {
    // Guides in no region, or in a region that holds no roots, keep this all-guides radius.
    std::vector<float> radii = allRadius;
    if (split == nullptr)
        return radii;
    for (std::size_t g = 0; g < radii.size(); ++g) {
        // regions[0] is the group of all guides, so region r sits at r + 1: a guide of region 2
        // reads regions[3].
        const int32_t r = split->guideRegion[g];
        if (r < 0 || !regions[std::size_t(r) + 1].holdsRoots)
            continue;
        // With a region radius of 3 and an all-guides radius of 5, the front spreads to 5 if an
        // active root lies outside the regions, else to 3.
        radii[g] = outsideActive ? std::max(regionRadius[g], allRadius[g]) : regionRadius[g];
    }
    return radii;
}

// Two bindings without a split count as the same, while a split on one side alone does not: the
// pointers are compared only when at least one is null.
bool sameRegions(const Binding* previous, const RegionSplit* split) {
    if (previous == nullptr)
        return false;
    const RegionSplit* old = previous->regionSplit.get();
    if (old == nullptr || split == nullptr)
        return old == split;
    return old->guideRegion == split->guideRegion &&
           old->regionColours.size() == split->regionColours.size() &&
           sameRegionSplit(*old, *split);
}

// The twist's index is read before the weight is pushed, so it is the index of the entry being
// added: with 5 weights stored it is 5. Appending in this order also keeps twistEntries ascending,
// which the binary search in entryValues needs. Zero twists are left out, as entryValues reads a
// missing one as 0.
void appendEntry(BindingChunk& to, uint32_t guide, uint16_t weight, float twist) {
    if (twist != 0.0f) {
        to.twistEntries.push_back(uint32_t(to.weights.size()));
        to.twistValues.push_back(twist);
    }
    if (to.wideIndices)
        to.guides32.push_back(guide);
    else
        to.guides16.push_back(uint16_t(guide));
    to.weights.push_back(weight);
}

// Binds a root afresh and appends its entries to the chunk being built.
void bindRoot(const RootBinder& binder, const Vec3f& root, const StrandRoot& location,
              const RootPartSide& part, std::size_t group, BindCandidates& candidates,
              BindingChunk& to, std::size_t slot) {
    // The search radius and its exactness are recorded even for a root that ends up unbound,
    // because summarise reads both for every root with points.
    const RootBinding result = binder.bind(root, location, part, group, candidates);
    to.searchRadius2[slot] = result.searchRadius2;
    to.exactRadius[slot] = result.exact ? 1 : 0;
    if (!result.bound)
        return;
    to.bound[slot] = 1;
    to.nearestDistance2[slot] = result.nearestDistance2;
    for (std::size_t e = 0; e < candidates.count; ++e)
        appendEntry(to, candidates.guide[e], result.weights[e], candidates.twist[e]);
}

// Appends a root's previous entries to the chunk being built.
void copyRoot(const BindingChunk& from, std::size_t s, BindingChunk& to, std::size_t slot) {
    to.nearestDistance2[slot] = from.nearestDistance2[s];
    to.bound[slot] = from.bound[s];
    to.searchRadius2[slot] = from.searchRadius2[s];
    to.exactRadius[slot] = 1;
    const uint32_t first = from.offsets[s];
    const uint32_t count = from.offsets[s + 1] - first;
    // The array holds maxBindAnswers twists and the loop below reads one per entry, so a root may
    // not have more entries than that.
    std::array<float, maxBindAnswers> twists{};
    entryValues(from, first, std::min<std::size_t>(count, maxBindAnswers), twists.data());
    for (uint32_t e = 0; e < count; ++e)
        appendEntry(to, from.guideAt(first + e), from.weights[first + e], twists[e]);
}

// All offsets start at 0, so every root has an empty range and the chunk can be used as it is when
// nothing binds. The n + 1 offsets also carry the chunk's root count, which changedStrands reads
// back as their size less one.
std::shared_ptr<BindingChunk> emptyChunk(std::size_t n, bool wide) {
    auto chunk = std::make_shared<BindingChunk>();
    chunk->offsets.assign(n + 1, 0);
    chunk->nearestDistance2.assign(n, 0.0f);
    chunk->searchRadius2.assign(n, 0.0f);
    chunk->bound.assign(n, 0);
    chunk->exactRadius.assign(n, 0);
    chunk->wideIndices = wide;
    return chunk;
}

// Everything the chunk binder reads, for every chunk alike.
struct ChunkBinder {
    // The references own nothing: whatever they point to must outlive the parallel pass, and that
    // pass only reads it.
    const BindingInputs& inputs;
    const RootBinder& binder;
    const BindingReuse& reuse;
    const std::vector<GuideRegion>& regions;
    const std::vector<int32_t>* rootRegion;
    const std::vector<RootPartSide>* rootParts;
    bool wide;

    // Without regions every root falls in group 0, the group of all guides.
    std::size_t groupOf(std::size_t r) const {
        return rootRegion == nullptr ? 0 : regionGroupOf(regions, (*rootRegion)[r]);
    }

    // A chunk marked valid is returned as the same object, and changedStrands recognises it by
    // that pointer. Otherwise a new chunk is filled root by root, copying the roots that are kept
    // and binding the rest.
    std::shared_ptr<const BindingChunk> bind(std::size_t chunk) const {
        if (reuse.previous != nullptr && reuse.chunkValid[chunk])
            return reuse.previous->chunks[chunk];
        const auto& positions = *inputs.rootPositions;
        const auto& states = *inputs.rootStates;
        const std::size_t first = chunk * bindingChunkSize;
        // The last chunk may be short: with 600 roots and chunks of 256, chunk 2 starts at 512 and
        // holds 88.
        const std::size_t n = std::min(positions.size() - first, bindingChunkSize);
        auto out = emptyChunk(n, wide);
        (wide ? out->guides32.reserve(8 * n) : out->guides16.reserve(8 * n));
        out->weights.reserve(8 * n);
        // One candidate buffer serves all roots of the chunk in turn; being local to the call, it
        // is not shared between threads.
        BindCandidates candidates;
        for (std::size_t s = 0; s < n; ++s) {
            const std::size_t r = first + s;
            if (states[r] != 0) {
                if (reuse.rootKept(r))
                    copyRoot(*reuse.previous->chunks[chunk], s, *out, s);
                else
                    bindRoot(binder, positions[r],
                             inputs.rootLocations ? (*inputs.rootLocations)[r] : StrandRoot{},
                             rootParts ? (*rootParts)[r] : RootPartSide{}, groupOf(r), candidates,
                             *out, s);
                summarise(*out, positions[r], s);
            }
            // Written for roots without points too, or their successors' ranges would start at 0.
            // Roots with 3, no and 4 entries give the offsets 0, 3, 3, 7.
            out->offsets[s + 1] = uint32_t(out->weights.size());
        }
        return out;
    }

    // Widens the chunk's box and largest search radius by one root. It must run after the root's
    // searchRadius2 and exactRadius are set. The first root sets the box outright, so the box
    // never takes in the origin by accident.
    static void summarise(BindingChunk& chunk, const Vec3f& p, std::size_t s) {
        if (!chunk.hasRoots) {
            chunk.boxMin = chunk.boxMax = p;
            chunk.maxRadius2 = chunk.searchRadius2[s];
        } else {
            chunk.boxMin = {std::min(chunk.boxMin.x, p.x), std::min(chunk.boxMin.y, p.y),
                            std::min(chunk.boxMin.z, p.z)};
            chunk.boxMax = {std::max(chunk.boxMax.x, p.x), std::max(chunk.boxMax.y, p.y),
                            std::max(chunk.boxMax.z, p.z)};
            chunk.maxRadius2 = std::max(chunk.maxRadius2, chunk.searchRadius2[s]);
        }
        // One inexact root clears the flag for the whole chunk, and no later root can set it
        // again.
        chunk.allExact = chunk.allExact && chunk.exactRadius[s] != 0;
        chunk.hasRoots = true;
    }
};

} // namespace

std::shared_ptr<const Binding> buildBinding(const BindingInputs& inputs) {
    auto binding = std::make_shared<Binding>();
    const std::size_t roots = inputs.rootPositions->size();
    const std::size_t guides = inputs.guideRoots.size();
    binding->rootCount = roots;
    binding->rootPositions = inputs.rootPositions;
    binding->rootStates = inputs.rootStates;
    binding->key = inputs.key;
    binding->guideRoots = inputs.guideRoots;
    binding->regionSource = inputs.regionSource;
    binding->regionSplit = inputs.regionSplit;
    binding->rootLocations = inputs.rootLocations;
    binding->guideLocations = inputs.guideLocations;
    binding->guideReach.assign(guides, infinity);
    binding->regionReach.assign(guides, infinity);
    // Rounds up, so a partial chunk counts: 600 roots give 855 / 256 = 3 chunks, and no roots give
    // none.
    binding->chunks.resize((roots + bindingChunkSize - 1) / bindingChunkSize);
    const bool wide = guides > 65535;
    // With nothing to bind to, the chunks are still created, so readers can follow every chunk
    // pointer and find its roots unbound.
    if (guides == 0 || inputs.settings.candidates == 0) {
        parallelFor(0, binding->chunks.size(), [&](std::size_t c) {
            binding->chunks[c] =
                emptyChunk(std::min(roots - c * bindingChunkSize, bindingChunkSize), wide);
        });
        return binding;
    }

    const auto& states = *inputs.rootStates;
    const RegionSplit* split = inputs.regionSplit.get();
    const std::vector<int32_t>* rootRegion = split != nullptr ? split->rootRegion.get() : nullptr;
    RegionPresence presence;
    // A split must come with its rootRegion, which is followed here without a check.
    if (split != nullptr)
        presence = markRegionRoots(states, *rootRegion, split->regionColours.size());
    std::vector<GuideRegion> regions =
        guideRegions(inputs.guideRoots, split, inputs.settings, presence.holdsRoots);

    const bool withFronts = inputs.surfaceGraph != nullptr;
    // Radii are needed only to spread fronts, so both lists stay empty without a surface graph.
    std::vector<float> allRadius(withFronts ? guides : 0, infinity);
    std::vector<float> regionRadius(allRadius.size(), infinity);
    measureReach(regions[0], withFronts, binding->guideReach, allRadius);
    // Regions without roots are not measured, so their guides keep an infinite regionReach.
    for (std::size_t r = 1; r < regions.size(); ++r)
        if (regions[r].holdsRoots)
            measureReach(regions[r], withFronts, binding->regionReach, regionRadius);
    const std::vector<PartHit> partHits = guidePartHits(inputs.guideRoots, inputs.settings.parts);
    binding->rootParts = rootPartSides(inputs);
    if (withFronts) {
        const std::vector<float> radii =
            frontRadii(regions, split, allRadius, regionRadius, presence.outsideActive);
        const Binding* previous = inputs.previous.get();
        binding->fronts = std::make_shared<const SurfaceFronts>(
            inputs.surfaceGraph, inputs.guideLocations, radii,
            previous != nullptr ? previous->fronts.get() : nullptr);
    }

    // Reaches and fronts must be final by now, since they are compared with the previous binding's
    // to find what can be kept.
    const BindingReuse reuse = findReuse(
        inputs.previous.get(), inputs.key, *inputs.rootPositions, states,
        {inputs.guideRoots, binding->guideReach, binding->regionReach, binding->fronts.get()},
        sameRegions(inputs.previous.get(), split));
    const RootBinder binder(inputs.settings, {regions, binding->guideReach, binding->regionReach,
                                              partHits, binding->fronts.get()});
    const ChunkBinder chunks{inputs, binder, reuse, regions, rootRegion, binding->rootParts.get(),
                             wide};
    // The grids are filled here, before the parallel pass starts, and count just the roots to be
    // bound afresh: those with points, not kept, and belonging to this group.
    for (std::size_t g = 0; g < regions.size(); ++g)
        if (regions[g].holdsRoots)
            regions[g].grid = CandidateGrid(
                regions[g].roots, regions[g].index, *inputs.rootPositions,
                [&](std::size_t r) {
                    return states[r] != 0 && !reuse.rootKept(r) && chunks.groupOf(r) == g;
                },
                regions[g].settings.candidates + 1);
    // Each task writes only its own chunk slot, so the order in which threads finish has no effect
    // on the result.
    parallelFor(0, binding->chunks.size(),
                [&](std::size_t c) { binding->chunks[c] = chunks.bind(c); });
    return binding;
}

} // namespace velloran
