#include "mesh/detail/fillBandSamples.h"

#include "mesh/Box3f.h"
#include "mesh/detail/RegionSearch.h"
#include "mesh/detail/distanceFieldEncoding.h"
#include "mesh/detail/fieldSampleWord.h"
#include "mesh/detail/lazyClaim.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace velloran::detail {

namespace {

using Block = MeshDistanceField::Block;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The searches a near block's samples share: sample 0's distance and triangle seed the others,
// each limited by that distance grown by its offset, and one region search covers the block.
struct NearBlockSearch {
    float d0 = kInfinity;
    int32_t hint = -1;
    float slack = 0.0f;
    RegionSearch search;

    NearBlockSearch(const MeshDistanceField& field, const Block& b) {
        d0 = sampleUnsignedDistance(field.sample(b, 0, kInfinity, -1));
        hint = b.sampleTriangles[0];
        slack =
            (std::fabs(b.corner.x) + std::fabs(b.corner.y) + std::fabs(b.corner.z) + 1.0f) * 1e-5f;
        // No sample's limit exceeds the farthest corner's, nor the search radius of every sample.
        const float side = 4.0f * field.cellSize;
        search = regionSearch(
            *field.mesh, Box3f{b.corner, b.corner + Vec3f{side, side, side}},
            std::min(limitAt(field, 4, 4, 4), field.cellSize * 1.7320508f + field.band));
    }

    float limitAt(const MeshDistanceField& field, int i, int j, int k) const {
        const Vec3f offset{static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)};
        return std::isinf(d0) ? kInfinity : (length(offset) * field.cellSize + d0) * 1.001f + slack;
    }
};

// Sample k of a near block, unless it was computed already; true when this call filled it.
template <class Fill>
bool fillSample(const Block& b, int k, const Fill& fill) {
    bool filled = false;
    claimLazy(
        b.samples[k], kSampleNotComputed, kSampleBeingComputed,
        [](uint64_t word) { return word < kSampleBeingComputed; },
        [&] {
            filled = true;
            return fill();
        });
    return filled;
}

bool searchSample(const MeshDistanceField& field, const Block& b, const NearBlockSearch& s, int k) {
    return fillSample(b, k, [&] {
        return fieldSampleWord(field, b, k, s.limitAt(field, k % 5, (k / 5) % 5, k / 25), s.hint,
                               &s.search);
    });
}

void countSamples(const MeshDistanceField& field, uint64_t searched, uint64_t copied) {
    field.closestPointQueries.fetch_add(searched, std::memory_order_relaxed);
    field.samplesComputed.fetch_add(searched + copied, std::memory_order_relaxed);
}

// Every sample of a near block searched by the block itself.
void fillNearBlock(const MeshDistanceField& field, const Block& b) {
    const NearBlockSearch s(field, b);
    uint64_t searched = 0;
    for (int k = 1; k < 125; ++k)
        searched += searchSample(field, b, s, k) ? 1 : 0;
    countSamples(field, searched, 0);
}

// Whether every sample position is exact in float: with a power-of-two cell, positions are odd
// multiples of h / 2 below 2^24 of them, so blocks that share a face compute the same points.
// A sample's word depends only on its position (every limit is at least its distance, and the
// hints only shorten the search), so a shared sample can be copied from the block that has it.
bool samplePositionsExact(const MeshDistanceField& field) {
    int exponent = 0;
    if (std::frexp(field.cellSize, &exponent) != 0.5f || field.cellSize < 0x1p-100f)
        return false;
    for (int k = 0; k < 3; ++k)
        if (std::max(std::fabs(field.cellMin[k]), std::fabs(field.cellMax[k])) >= 0x1p22f)
            return false;
    return true;
}

// A sample on a block's upper faces (an offset of 4 on some axis) is the lower-corner sample of
// the neighbour one block up on those axes. A block has 125 samples for 64 cells: copying them
// from a listed neighbour leaves the band's outer faces to search, and builds the table of a
// 100k-triangle sphere 1.45 times as fast.
struct SharedSamples {
    const MeshDistanceField& field;
    const BandBlocks& blocks;

    // The listed near block at block coordinates b, or null.
    const Block* listedNear(const std::array<int32_t, 3>& b) const {
        for (int k = 0; k < 3; ++k)
            if (b[k] >= 4 * field.tileCount[static_cast<size_t>(k)])
                return nullptr;
        const int32_t nx = field.tileCount[0];
        const int32_t ny = field.tileCount[1];
        const auto t = static_cast<size_t>(b[0] / 4 + nx * (b[1] / 4 + ny * (b[2] / 4)));
        if (blocks.tileBase[t] < 0)
            return nullptr;
        const auto j =
            static_cast<size_t>(blocks.tileBase[t] + (b[0] & 3) + 4 * (b[1] & 3) + 16 * (b[2] & 3));
        const int32_t r = blocks.nearIndex[j];
        return r < 0 ? nullptr : blocks.near[static_cast<size_t>(r)];
    }

    // The 64 samples at offsets below 4, which no listed neighbour copies from elsewhere.
    void fillLowerCorners(const Block& b) const {
        const NearBlockSearch s(field, b);
        uint64_t searched = 0;
        for (int k = 1; k < 125; ++k)
            if (k % 5 < 4 && (k / 5) % 5 < 4 && k / 25 < 4)
                searched += searchSample(field, b, s, k) ? 1 : 0;
        countSamples(field, searched, 0);
    }

    // The 61 samples on the upper faces, copied where the neighbour is listed, else searched.
    void fillUpperFaces(const Block& b, const std::array<int32_t, 3>& at) const {
        const Block* neighbours[8] = {};
        for (int m = 1; m < 8; ++m)
            neighbours[m] = listedNear({at[0] + (m & 1), at[1] + ((m >> 1) & 1), at[2] + (m >> 2)});
        std::optional<NearBlockSearch> own;
        uint64_t searched = 0;
        uint64_t copied = 0;
        for (int k = 1; k < 125; ++k) {
            const int i = k % 5;
            const int j = (k / 5) % 5;
            const int l = k / 25;
            const int m = (i == 4 ? 1 : 0) + (j == 4 ? 2 : 0) + (l == 4 ? 4 : 0);
            if (m == 0)
                continue;
            if (const Block* n = neighbours[m]) {
                const int from = i % 4 + 5 * (j % 4) + 25 * (l % 4);
                copied += fillSample(b, k,
                                     [&] {
                                         const uint64_t word =
                                             n->samples[from].load(std::memory_order_acquire);
                                         b.sampleTriangles[k] = n->sampleTriangles[from];
                                         return word;
                                     })
                              ? 1
                              : 0;
                continue;
            }
            if (!own)
                own.emplace(field, b);
            searched += searchSample(field, b, *own, k) ? 1 : 0;
        }
        countSamples(field, searched, copied);
    }
};

} // namespace

void fillBandSamples(const MeshDistanceField& field, const BandBlocks& blocks) {
    const std::vector<const Block*>& near = blocks.near;
    if (!samplePositionsExact(field)) {
        parallelFor(
            0, near.size(), [&](size_t r) { fillNearBlock(field, *near[r]); }, 4);
        return;
    }
    const SharedSamples shared{field, blocks};
    parallelFor(
        0, near.size(), [&](size_t r) { shared.fillLowerCorners(*near[r]); }, 4);
    parallelFor(
        0, near.size(),
        [&](size_t r) { shared.fillUpperFaces(*near[r], blocks.nearCoordinates[r]); }, 4);
}

} // namespace velloran::detail
