#include "operators/BlendNeighborsSearch.h"

#include "guides/PartLines.h"
#include "mesh/PointIndex.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace velloran {

namespace {

// The held strands of one region and the index over their roots.
struct NeighbourRegion {
    std::vector<uint32_t> held;
    PointIndex index;
    uint32_t wanted = 0;
    uint32_t searchCount = 0;
    bool holdsAll = false; // every strand, so that held[k] is k

    uint32_t strand(std::size_t k) const { return holdsAll ? static_cast<uint32_t>(k) : held[k]; }
};

struct PartSide {
    int32_t side = 0;
    int32_t line = -1;
};

// Whether the part rule separates two roots: the same nearest line, on opposite sides.
bool separated(const PartSide& a, const PartSide& b) {
    return a.line != -1 && a.line == b.line && a.side != 0 && b.side != 0 && a.side != b.side;
}

std::vector<uint8_t> heldStrands(const StrandSet& strands) {
    std::vector<uint8_t> held(strands.strandCount(), 1);
    const std::vector<float>* preview = strands.strandChannel("_preview");
    if (preview && preview->size() == held.size())
        for (std::size_t i = 0; i < held.size(); ++i)
            held[i] = (*preview)[i] >= 0.5f ? 1 : 0;
    return held;
}

// Regions in order of first appearance; every held strand listed in its own.
std::vector<NeighbourRegion> collectRegions(const std::vector<uint8_t>& held,
                                            const std::vector<float>* regions,
                                            std::vector<uint32_t>& regionOf) {
    std::vector<NeighbourRegion> list;
    std::map<float, uint32_t> numbers;
    if (!regions) {
        list.emplace_back();
        list.back().held.reserve(held.size());
    }
    for (uint32_t s = 0; s < held.size(); ++s) {
        uint32_t region = 0;
        if (regions) {
            const float value = (*regions)[s];
            const auto found = std::isnan(value) ? numbers.end() : numbers.find(value);
            if (found != numbers.end()) {
                region = found->second;
            } else {
                region = static_cast<uint32_t>(list.size());
                list.emplace_back();
                if (!std::isnan(value))
                    numbers.emplace(value, region);
            }
        }
        regionOf[s] = region;
        if (held[s])
            list[region].held.push_back(s);
    }
    return list;
}

} // namespace

BlendNeighborsState emptyBlendNeighbors(uint64_t strandCount) {
    BlendNeighborsState state;
    state.offsets.assign(strandCount + 1, 0);
    state.rootNormals.assign(strandCount, Vec3f{});
    return state;
}

BlendNeighborsState findBlendNeighbors(const StrandSet& strands, const ScalpMesh* scalp,
                                       const PartLines* parts, const std::vector<float>* regions,
                                       uint32_t wanted) {
    const uint64_t count = strands.strandCount();
    const std::vector<StrandRoot>& roots = strands.roots.get();
    const uint64_t triangles = scalp ? scalp->triangles().size() : 0;
    std::vector<Vec3f> positions(count);
    std::vector<Vec3f> normals(count);
    std::vector<PartSide> sides(parts ? count : 0);
    // Whether a strand has the two points a blend needs, a byte each: the search reads it for
    // every candidate, at random, where the offsets take eight times the memory.
    std::vector<uint8_t> blendable(count);
    parallelFor(
        0, count,
        [&](std::size_t s) {
            const uint64_t pointCount = strands.strandPointCount(s);
            blendable[s] = pointCount >= 2 ? 1 : 0;
            const Vec3f first = pointCount > 0 ? strands.strandPoints(s)[0] : Vec3f{};
            const StrandRoot& root = roots[s];
            positions[s] = scalp ? scalp->restPositionAt(root, first) : first;
            if (root.face >= 0 && static_cast<uint64_t>(root.face) < triangles)
                normals[s] = scalp->normalAt(root);
            if (parts) {
                const PartHit hit = parts->nearest(positions[s], std::string());
                sides[s] = PartSide{hit.side, hit.line};
            }
        },
        256);

    const std::vector<uint8_t> held = heldStrands(strands);
    std::vector<uint32_t> regionOf(count, 0);
    std::vector<NeighbourRegion> regionList = collectRegions(held, regions, regionOf);
    for (NeighbourRegion& region : regionList) {
        const uint32_t heldCount = static_cast<uint32_t>(region.held.size());
        if (heldCount == 0)
            continue;
        region.holdsAll = heldCount == count;
        if (region.holdsAll) {
            region.index = PointIndex(positions);
        } else {
            std::vector<Vec3f> heldRoots(heldCount);
            for (uint32_t k = 0; k < heldCount; ++k)
                heldRoots[k] = positions[region.held[k]];
            region.index = PointIndex(heldRoots);
        }
        region.wanted = std::min(wanted, heldCount);
        region.searchCount = std::min(parts ? region.wanted * 2 + 1 : region.wanted + 1, heldCount);
    }

    // Each region's held strands in its index's order, then the others: successive queries walk
    // the same nodes, about twice as fast as the strands' order.
    std::vector<uint32_t> queryOrder;
    queryOrder.reserve(count);
    for (const NeighbourRegion& region : regionList)
        for (const uint32_t k : region.index.order())
            queryOrder.push_back(region.strand(k));
    for (uint32_t s = 0; s < count; ++s)
        if (!held[s])
            queryOrder.push_back(s);

    // Before packing, `wanted` fixed slots a strand, so that the parallel search neither
    // allocates nor locks; packed in place afterwards, which the full lists leave as they are.
    std::vector<uint32_t> slotIndices(count * wanted);
    std::vector<float> slotWeights(count * wanted);
    std::vector<uint32_t> slotCounts(count, 0);
    parallelFor(
        0, count,
        [&](std::size_t t) {
            const uint32_t s = queryOrder[t];
            const NeighbourRegion& region = regionList[regionOf[s]];
            if (!blendable[s] || region.held.empty())
                return;
            // Left uninitialised: the search writes the entries it counts, and clearing both
            // arrays took a tenth of the pass.
            constexpr std::size_t most = maxBlendNeighbors * 2 + 1;
            std::array<std::size_t, most> found;
            std::array<float, most> distances;
            const std::size_t candidates = region.index.nearest(positions[s], region.searchCount,
                                                                found.data(), distances.data());
            uint32_t* indices = slotIndices.data() + std::size_t{s} * wanted;
            float* weights = slotWeights.data() + std::size_t{s} * wanted;
            uint32_t mine = 0;
            float sum = 0.0f;
            for (std::size_t c = 0; c < candidates && mine < region.wanted; ++c) {
                const uint32_t other = region.strand(found[c]);
                if (other == s || !blendable[other] || (parts && separated(sides[s], sides[other])))
                    continue;
                // The index's squared distance sums the same products in the same order as
                // length(positions[other] - positions[s]).
                const float weight = 1.0f / std::max(std::sqrt(distances[c]), 1e-6f);
                indices[mine] = other;
                weights[mine] = weight;
                sum += weight;
                ++mine;
            }
            for (uint32_t k = 0; k < mine; ++k)
                weights[k] /= sum;
            slotCounts[s] = mine;
        },
        256);

    BlendNeighborsState state;
    state.offsets.resize(count + 1);
    state.offsets[0] = 0;
    for (uint64_t s = 0; s < count; ++s)
        state.offsets[s + 1] = state.offsets[s] + slotCounts[s];
    // A strand's list moves down to its offset, never past the slots still to be read.
    const uint32_t total = state.offsets[count];
    if (total < count * wanted) {
        for (uint64_t s = 0; s < count; ++s) {
            const uint64_t from = s * wanted;
            const uint32_t to = state.offsets[s];
            for (uint32_t k = 0; k < slotCounts[s] && to < from; ++k) {
                slotIndices[to + k] = slotIndices[from + k];
                slotWeights[to + k] = slotWeights[from + k];
            }
        }
        slotIndices.resize(total);
        slotWeights.resize(total);
        slotIndices.shrink_to_fit();
        slotWeights.shrink_to_fit();
    }
    state.neighbours = std::move(slotIndices);
    state.weights = std::move(slotWeights);
    state.rootNormals = std::move(normals);
    return state;
}

} // namespace velloran
