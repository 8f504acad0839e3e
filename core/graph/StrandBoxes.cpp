/*
 * Bounds strands that ride on a deforming scalp, and fingerprints how they are rooted. One path is
 * prepared once: computeStrandBoxes stores a box, a root frame and a corner per strand, and
 * carriedExtentFromBoxes later moves those boxes to a new scalp without reading a point. The
 * other, carriedExtent, transforms the points themselves for a tight bound. Both gather one Bound
 * per block in parallel and merge them in joinBlocks, so threads share no accumulator. The boxes
 * must come from the same strands and from the scalp where the carry starts.
 */
#include "graph/StrandBoxes.h"

#include "mesh/ScalpMesh.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>

namespace velloran {

namespace {

constexpr std::size_t boxGrain = 1024;
constexpr uint64_t boxBlock = 8192;
constexpr uint64_t exactBlock = 4096;
// Unlike the block sizes above, this one shapes a result: rootBindingHash hashes the chunk hashes,
// so another value can give the same strands another hash.
constexpr uint64_t hashChunk = 16384;

// Starts inverted so that the first add sets both corners. Since add updates the three axes
// together, testing x alone tells whether anything was added.
struct Bound {
    Vec3f min{FLT_MAX, FLT_MAX, FLT_MAX};
    Vec3f max{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    bool finite = true;

    void add(const Vec3f& lo, const Vec3f& hi) {
        min = {std::min(min.x, lo.x), std::min(min.y, lo.y), std::min(min.z, lo.z)};
        max = {std::max(max.x, hi.x), std::max(max.y, hi.y), std::max(max.z, hi.z)};
    }
    bool empty() const { return min.x > max.x; }
};

// Rounds up so a partial last block counts: 8193 strands in blocks of 8192 make 2, and 0 strands
// make none.
uint64_t blockCount(uint64_t count, uint64_t block) { return (count + block - 1) / block; }

// Strands beyond the end of the roots channel read a default root, so a short or absent channel is
// never indexed out of range.
StrandRoot rootAt(const std::vector<StrandRoot>& roots, uint64_t i) {
    return i < roots.size() ? roots[i] : StrandRoot{};
}

// The union of the non-empty blocks, finite when every block was.
StrandSet::Extent joinBlocks(const std::vector<Bound>& blocks, float maxLength, bool finite) {
    // With no box at all this stays inverted, min at FLT_MAX and max at -FLT_MAX, and is returned
    // that way.
    Bound all;
    for (const Bound& b : blocks) {
        finite = finite && b.finite;
        if (!b.empty())
            all.add(b.min, b.max);
    }
    return {all.min, all.max, maxLength, finite};
}

// The farthest a box with these half extents reaches along the row, signs dropped because some
// corner matches them: row (0.6, -0.8, 0) with half (1, 2, 0) gives 0.6 + 1.6 = 2.2.
float absDot(const Vec3f& row, const Vec3f& half) {
    return std::fabs(row.x) * half.x + std::fabs(row.y) * half.y + std::fabs(row.z) * half.z;
}

// The half extents of a box turned by the pair, widened to stay axis-aligned, plus the margin
// that covers the rounding of the carry.
Vec3f turnedHalfExtents(const RigidFramePair& pair, const Vec3f& center, const Vec3f& half) {
    const RigidFrame& f = pair.from;
    const RigidFrame& t = pair.to;
    // Row j of the rotation: to-axes' component j times the from-axes.
    const auto row = [&](float tt, float tn, float tb) {
        return f.tangent * tt + f.normal * tn + f.binormal * tb;
    };
    const Vec3f h{absDot(row(t.tangent.x, t.normal.x, t.binormal.x), half),
                  absDot(row(t.tangent.y, t.normal.y, t.binormal.y), half),
                  absDot(row(t.tangent.z, t.normal.z, t.binormal.z), half)};
    // Relative to the coordinates, because float error grows with them, with a small floor near
    // the origin. A moved centre (10, 0, 0) with h (1, 1, 1) gives 13 * 1e-5 + 1e-6 = 1.31e-4. The
    // centre must therefore be the moved one.
    const float margin =
        (std::fabs(center.x) + std::fabs(center.y) + std::fabs(center.z) + h.x + h.y + h.z) *
            1e-5f +
        1e-6f;
    return h + Vec3f{margin, margin, margin};
}

// Half the extent lo..hi about c, grown by the rounding of c +- h so the box still holds lo and
// hi: an unmoved box is used as stored and must contain every point.
float containingHalf(float c, float lo, float hi) {
    // The plain half can fall short. For lo = 1 and hi = 1 + 2^-23 the centre rounds to 1 and h is
    // 2^-24; 1 + 2^-24 rounds back to 1, below hi. One nextafter step makes the sum round up to
    // hi.
    float h = (hi - lo) / 2.0f;
    while (c - h > lo || c + h < hi)
        h = std::nextafter(h, FLT_MAX);
    return h;
}

} // namespace

std::shared_ptr<const StrandBoxes> computeStrandBoxes(const StrandSet& strands,
                                                      const ScalpMesh& scalp) {
    auto boxes = std::make_shared<StrandBoxes>();
    const uint64_t count = strands.strandCount();
    boxes->centers.resize(count);
    boxes->halfExtents.resize(count);
    boxes->frames.resize(count);
    boxes->corners.resize(count);
    // Bytes, not vector<bool>, whose packed bits would make threads writing neighbouring strands
    // race.
    std::vector<uint8_t> finite(count, 1);
    const std::vector<StrandRoot>& roots = strands.roots.get();
    parallelFor(
        0, count,
        [&](std::size_t i) {
            const StrandRoot root = rootAt(roots, i);
            // The corner is kept with the frame so the target scalp's frame starts from the same
            // one. Choosing the longest edge again on a deformed triangle could pick another
            // corner and add a false turn.
            const int corner = longestEdgeCorner(scalp, root);
            boxes->corners[i] = static_cast<uint8_t>(corner);
            boxes->frames[i] = surfaceFrame(scalp, root, corner);
            Bound b;
            const Vec3f* p = strands.strandPoints(i);
            for (uint64_t k = 0, n = strands.strandPointCount(i); k < n; ++k) {
                if (isFinite(p[k]))
                    b.add(p[k], p[k]);
                else
                    finite[i] = 0;
            }
            // Negative half extents mark a strand with no finite point; carriedExtentFromBoxes
            // skips it by testing x.
            if (b.empty()) {
                boxes->centers[i] = {};
                boxes->halfExtents[i] = {-1.0f, -1.0f, -1.0f};
            } else {
                const Vec3f c = (b.min + b.max) / 2.0f;
                boxes->centers[i] = c;
                boxes->halfExtents[i] = {containingHalf(c.x, b.min.x, b.max.x),
                                         containingHalf(c.y, b.min.y, b.max.y),
                                         containingHalf(c.z, b.min.z, b.max.z)};
            }
        },
        boxGrain);
    boxes->allFinite = std::all_of(finite.begin(), finite.end(), [](uint8_t f) { return f != 0; });
    boxes->maxLength = strands.extent().maxLength;
    return boxes;
}

StrandSet::Extent carriedExtentFromBoxes(const StrandSet& strands, const StrandBoxes& boxes,
                                         const ScalpMesh& to) {
    const uint64_t n = std::min<uint64_t>(strands.strandCount(),
                                          std::min({boxes.centers.size(), boxes.halfExtents.size(),
                                                    boxes.frames.size(), boxes.corners.size()}));
    std::vector<Bound> blocks(blockCount(n, boxBlock));
    const std::vector<StrandRoot>& roots = strands.roots.get();
    parallelFor(0, blocks.size(), [&](std::size_t block) {
        Bound& b = blocks[block];
        const uint64_t end = std::min(n, (block + 1) * boxBlock);
        for (uint64_t i = block * boxBlock; i < end; ++i) {
            const Vec3f& half = boxes.halfExtents[i];
            if (half.x < 0.0f)
                continue;
            const RigidFramePair pair{boxes.frames[i],
                                      surfaceFrame(to, rootAt(roots, i), boxes.corners[i])};
            Vec3f c = boxes.centers[i];
            Vec3f h = half;
            // An unchanged pair uses the stored box directly, without margin, which is why
            // containingHalf has to make it contain the points by itself.
            if (!pair.unchanged()) {
                c = pair.applyToPoint(c);
                h = turnedHalfExtents(pair, c, half);
            }
            if (isFinite(c) && isFinite(h))
                b.add(c - h, c + h);
        }
    });
    // The loop leaves the blocks' finite flags true, so the result's flag is the one recorded when
    // the boxes were made.
    return joinBlocks(blocks, boxes.maxLength, boxes.allFinite);
}

StrandSet::Extent carriedExtent(const StrandSet& strands, const ScalpMesh& from,
                                const ScalpMesh& to) {
    const uint64_t count = strands.strandCount();
    std::vector<Bound> blocks(blockCount(count, exactBlock));
    const std::vector<StrandRoot>& roots = strands.roots.get();
    parallelFor(0, blocks.size(), [&](std::size_t block) {
        Bound& b = blocks[block];
        const uint64_t end = std::min(count, (block + 1) * exactBlock);
        for (uint64_t i = block * exactBlock; i < end; ++i) {
            const RigidFramePair pair = framePairAt(from, to, rootAt(roots, i));
            const Vec3f* p = strands.strandPoints(i);
            for (uint64_t k = 0, n = strands.strandPointCount(i); k < n; ++k) {
                // Tested after the carry, so a finite point that overflows on the way also clears
                // the flag. Such points stay out of the bound, which still covers the others.
                const Vec3f q = pair.applyToPoint(p[k]);
                if (isFinite(q))
                    b.add(q, q);
                else
                    b.finite = false;
            }
        }
    });
    // A rigid carry keeps distances, so the longest strand's length is taken from the strands as
    // they are.
    return joinBlocks(blocks, strands.extent().maxLength, true);
}

uint64_t rootBindingHash(const StrandSet& strands, const ScalpMesh& scalp) {
    const uint64_t count = strands.strandCount();
    std::vector<uint64_t> chunkHashes(blockCount(count, hashChunk));
    const std::vector<StrandRoot>& roots = strands.roots.get();
    const auto& triangles = scalp.triangles();
    parallelFor(0, chunkHashes.size(), [&](std::size_t chunk) {
        const uint64_t first = chunk * hashChunk;
        const uint64_t end = std::min(count, first + hashChunk);
        // Eight 32-bit words per strand, every one written, so no stray bytes reach the hash.
        // Chunks and records sit at fixed positions, which makes the result independent of thread
        // scheduling.
        std::vector<std::array<uint32_t, 8>> records(end - first);
        for (uint64_t i = first; i < end; ++i) {
            const StrandRoot root = rootAt(roots, i);
            std::array<uint32_t, 8>& r = records[i - first];
            if (!scalp.isValidRoot(root)) {
                // Corner 3 exists on no triangle and sets invalid roots apart. They all share this
                // record, whatever their face and barycentrics.
                r = {0, 0, 0, 3, 0, 0, 0, 0};
                continue;
            }
            const ScalpMesh::Triangle& tri = triangles[static_cast<std::size_t>(root.face)];
            // Vertex positions enter only through the longest-edge corner, so a deformation that
            // keeps that corner keeps the hash. The barycentrics go in as raw bits: any change
            // counts, even 0 to -0.
            r = {static_cast<uint32_t>(tri[0]),
                 static_cast<uint32_t>(tri[1]),
                 static_cast<uint32_t>(tri[2]),
                 static_cast<uint32_t>(longestEdgeCorner(scalp, root)),
                 std::bit_cast<uint32_t>(root.u),
                 std::bit_cast<uint32_t>(root.v),
                 0,
                 0};
        }
        chunkHashes[chunk] = hashBytes(records.data(), records.size() * sizeof(records[0]));
    });
    uint64_t h = hashBytes(chunkHashes.data(), chunkHashes.size() * sizeof(uint64_t));
    h = hashCombine(h, count);
    // Setting the lowest bit keeps 0 out of the results at the cost of one bit: 6 and 7 both
    // become 7.
    return h | 1u;
}

} // namespace velloran
