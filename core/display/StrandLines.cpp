/*
 * Turns a shared strand set into the vertex and index streams of its lines. The constructor hashes
 * the arrays and counts segments in one parallel pass, then makes prefix sums of the counts and
 * keys of the hashes. indexOffset reads those sums, which lets each chunk of writeIndices find its
 * own place; the other writers derive theirs from the point offsets. Full forms call the range
 * forms over all strands, and parallel pieces write disjoint slices, so they need no locks.
 */
#include "display/StrandLines.h"

#include "display/detail/hashBlocks.h"
#include "display/detail/strandChunks.h"
#include "display/detail/strandShadingFrame.h"
#include "strands/StrandFrames.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <algorithm>
#include <cstring>

namespace velloran {

namespace {

// Points per parallel copy of writePositions.
constexpr uint64_t positionBlock = 65536;

// The test keeps an empty strand from wrapping the unsigned subtraction to a huge count.
uint64_t segmentsOf(uint64_t pointCount) { return pointCount > 1 ? pointCount - 1 : 0; }

// Strands per entry of the segment prefix sums: indexOffset counts at most this many strands,
// and the table costs 8 bytes per this many strands.
constexpr uint64_t segmentStride = 64;

// Key blocks per task, hashed side by side.
constexpr uint64_t keyBlocksPerTask = 4;

// Rounds up, so a partial last block counts: 65537 elements make 2 blocks.
uint64_t keyBlocksOf(uint64_t elements) { return (elements + strandKeyBlock - 1) / strandKeyBlock; }

uint64_t keyTasksOf(uint64_t blocks) { return (blocks + keyBlocksPerTask - 1) / keyBlocksPerTask; }

// The hashBytes of the key blocks of one task into hashes (one per block of the array).
template <class T>
void hashKeyTask(const std::vector<T>& values, uint64_t task, uint64_t* hashes) {
    const uint64_t first = task * keyBlocksPerTask;
    // The last task may hold fewer blocks: with 5 blocks, task 1 starts at block 4 and hashes just
    // that one.
    const uint64_t count = std::min(keyBlocksPerTask, keyBlocksOf(values.size()) - first);
    detail::hashBlocks(values.data(), values.size() * sizeof(T), strandKeyBlock * sizeof(T), first,
                       count, hashes + first);
}

uint64_t hashOfHashes(const uint64_t* hashes, uint64_t count) {
    return hashBytes(hashes, count * sizeof(uint64_t));
}

} // namespace

bool hasStrandWidths(const StrandSet& strands) {
    return strands.pointCount() > 0 && strands.widths.get().size() == strands.pointCount();
}

StrandLines::StrandLines(std::shared_ptr<const StrandSet> strandSet,
                         std::shared_ptr<const ScalpMesh> scalpMesh, bool litLines,
                         std::shared_ptr<const StrandColors> strandColors)
    : strands(std::move(strandSet)), scalp(std::move(scalpMesh)), lit(litLines),
      colors(std::move(strandColors)) {
    // The counts and keys stay 0 and strideSegments_ stays empty, which is why indexOffset must
    // test strands before reading it.
    if (!strands)
        return;
    const std::vector<uint64_t>& offsets = strands->offsets.get();
    const std::vector<uint64_t>& ids = strands->ids.get();
    const std::vector<float>& widths = strands->widths.get();
    const bool withWidths = hasStrandWidths(*strands);
    const uint64_t strandCount = strands->strandCount();
    const uint64_t pointCount = strands->pointCount();
    const uint64_t strides = (strandCount + segmentStride - 1) / segmentStride;
    // One entry more than there are strides: counts go in shifted by one, so that after summing,
    // entry c holds the segments before stride c and the last entry the total.
    strideSegments_.assign(strides + 1, 0);
    // The blocks of all three arrays in one loop: a single array has too few blocks to keep
    // every thread busy (16 of offsets for a million strands).
    const uint64_t offsetBlocks = keyBlocksOf(offsets.size());
    // Ids only enter widthKey, so without widths they are not hashed either.
    const uint64_t idBlocks = withWidths ? keyBlocksOf(ids.size()) : 0;
    const uint64_t widthBlocks = withWidths ? keyBlocksOf(widths.size()) : 0;
    const uint64_t offsetTasks = keyTasksOf(offsetBlocks);
    const uint64_t idTasks = keyTasksOf(idBlocks);
    // Three consecutive sections: offsets, then ids, then widths. The task numbers below run
    // through the arrays in the same order.
    std::vector<uint64_t> hashes(offsetBlocks + idBlocks + widthBlocks);
    // A block of offsets holds whole strides of strands, so each stride's count has one writer.
    static_assert(strandKeyBlock % segmentStride == 0);
    parallelFor(0, offsetTasks + idTasks + keyTasksOf(widthBlocks), [&](std::size_t task) {
        if (task >= offsetTasks + idTasks) {
            hashKeyTask(widths, task - offsetTasks - idTasks,
                        hashes.data() + offsetBlocks + idBlocks);
            return;
        }
        if (task >= offsetTasks) {
            hashKeyTask(ids, task - offsetTasks, hashes.data() + offsetBlocks);
            return;
        }
        hashKeyTask(offsets, task, hashes.data());
        const uint64_t begin = task * keyBlocksPerTask * strandKeyBlock;
        // Offsets have one entry more than there are strands, so the last task may have a block
        // but no strand: 262144 strands give 5 blocks and 2 tasks, and the second one counts
        // nothing.
        const uint64_t end = std::min(begin + keyBlocksPerTask * strandKeyBlock, strandCount);
        for (uint64_t i = begin; i < end; ++i)
            strideSegments_[i / segmentStride + 1] += segmentsOf(offsets[i + 1] - offsets[i]);
    });
    // Must follow the parallel loop, since each sum needs the finished counts of all strides
    // before it.
    for (uint64_t c = 0; c < strides; ++c)
        strideSegments_[c + 1] += strideSegments_[c];
    indexCount = 2 * strideSegments_[strides];
    // The offsets alone define the line pairs, so moving points without changing any strand's
    // point count keeps this key.
    topologyKey = hashCombine(hashOfHashes(hashes.data(), offsetBlocks), pointCount);
    if (withWidths) {
        const uint64_t idHash = hashOfHashes(hashes.data() + offsetBlocks, idBlocks);
        const uint64_t widthHash =
            hashOfHashes(hashes.data() + offsetBlocks + idBlocks, widthBlocks);
        // Ids belong in the key because writeUv puts a number derived from them beside the width.
        // Setting the lowest bit keeps the key from being 0, the value for no widths.
        widthKey = hashCombine(hashCombine(widthHash, pointCount), idHash) | 1;
    }
}

uint64_t StrandLines::indexOffset(uint64_t strand) const {
    if (!strands)
        return 0;
    const std::vector<uint64_t>& offsets = strands->offsets.get();
    // For strand 130 this starts from the sum before strand 128 and adds strands 128 and 129. A
    // strand equal to the strand count is valid too and gives the total.
    const uint64_t stride = strand / segmentStride;
    uint64_t segments = strideSegments_[stride];
    for (uint64_t i = stride * segmentStride; i < strand; ++i)
        segments += segmentsOf(offsets[i + 1] - offsets[i]);
    return 2 * segments;
}

void StrandLines::writePositions(float* dst) const {
    if (strands)
        writePositions(dst, 0, strands->strandCount());
}

void StrandLines::writePositions(float* dst, uint64_t first, uint64_t end) const {
    if (!strands || first >= end)
        return;
    const uint64_t* offsets = strands->offsets.get().data();
    // The points of consecutive strands lie back to back, so a range of strands is one contiguous
    // copy.
    const Vec3f* points = strands->points.get().data() + offsets[first];
    const uint64_t count = offsets[end] - offsets[first];
    static_assert(sizeof(Vec3f) == 3 * sizeof(float));
    if (count <= positionBlock) {
        if (count != 0)
            std::memcpy(dst, points, count * sizeof(Vec3f));
        return;
    }
    // Splits by points, not strands, so one very long strand is shared out too: 150000 points make
    // 3 blocks, the last of 18928.
    parallelFor(0, (count + positionBlock - 1) / positionBlock, [&](std::size_t b) {
        const uint64_t begin = b * positionBlock;
        const uint64_t size = std::min(positionBlock, count - begin);
        std::memcpy(dst + 3 * begin, points + begin, size * sizeof(Vec3f));
    });
}

void StrandLines::writeIndices(uint32_t* dst) const {
    if (strands)
        writeIndices(dst, 0, strands->strandCount());
}

void StrandLines::writeIndices(uint32_t* dst, uint64_t first, uint64_t end) const {
    if (!strands || first >= end)
        return;
    const uint64_t* offsets = strands->offsets.get().data();
    // Only the place in dst is relative to the range; the indices written remain global point
    // numbers.
    const uint64_t base = indexOffset(first);
    detail::forStrandChunks(first, end, [&](uint64_t b, uint64_t e) {
        uint32_t* out = dst + (indexOffset(b) - base);
        for (uint64_t i = b; i < e; ++i) {
            // Comparing v + 1 avoids subtracting from the end offset and skips empty and one-point
            // strands. Offsets 5 to 8 give the pairs (5, 6) and (6, 7).
            for (uint64_t v = offsets[i]; v + 1 < offsets[i + 1]; ++v) {
                *out++ = static_cast<uint32_t>(v);
                *out++ = static_cast<uint32_t>(v + 1);
            }
        }
    });
}

void StrandLines::writeFrames(float* normals, float* tangents) const {
    if (strands)
        writeFrames(normals, tangents, 0, strands->strandCount());
}

void StrandLines::writeFrames(float* normals, float* tangents, uint64_t first, uint64_t end) const {
    if (!strands || first >= end || (!normals && !tangents))
        return;
    const StrandSet& set = *strands;
    const uint64_t* offsets = set.offsets.get().data();
    const Vec3f* points = set.points.get().data();
    const uint64_t base = offsets[first];
    // Built once and shared by all chunks, which only ask it for root normals; the scalp may be
    // null here.
    const detail::RootNormalSource source(set, scalp.get());
    const auto put = [](float* dst, uint64_t at, const Vec3f& v) {
        if (!dst)
            return;
        dst[3 * at] = v.x;
        dst[3 * at + 1] = v.y;
        dst[3 * at + 2] = v.z;
    };
    detail::forStrandChunks(first, end, [&](uint64_t b, uint64_t e) {
        for (uint64_t i = b; i < e; ++i) {
            const uint64_t n = offsets[i + 1] - offsets[i];
            if (n == 0)
                continue;
            const Vec3f rootNormal = source.rootNormal(set, i);
            const uint64_t at = offsets[i] - base;
            // A single point has no segment to take a direction from, so the root normal stands in
            // as the tangent, with a perpendicular to it as the normal.
            if (n == 1) {
                put(normals, at, anyPerpendicular(rootNormal));
                put(tangents, at, rootNormal);
                continue;
            }
            detail::writeShadingFrames(points + offsets[i], n, rootNormal,
                                       normals ? normals + 3 * at : nullptr,
                                       tangents ? tangents + 3 * at : nullptr);
        }
    });
}

void StrandLines::writeUv(float* dst, int valuesPerPoint) const {
    if (strands)
        writeUv(dst, valuesPerPoint, 0, strands->strandCount());
}

void StrandLines::writeUv(float* dst, int valuesPerPoint, uint64_t first, uint64_t end) const {
    if (!strands || first >= end)
        return;
    // Zero or negative requests still write one float per point, so dst must have room for that.
    const uint64_t k = valuesPerPoint > 1 ? static_cast<uint64_t>(valuesPerPoint) : 1;
    const StrandSet& set = *strands;
    const uint64_t* offsets = set.offsets.get().data();
    const uint64_t* ids = set.ids.get().data();
    const float* widths = hasStrandWidths(set) ? set.widths.get().data() : nullptr;
    const uint64_t base = offsets[first];
    detail::forStrandChunks(first, end, [&](uint64_t b, uint64_t e) {
        // t of each point of an n-point strand, kept while the next strand has n points too:
        // a division per point is the bulk of this writer otherwise.
        std::vector<float> along;
        for (uint64_t i = b; i < e; ++i) {
            const uint64_t n = offsets[i + 1] - offsets[i];
            // The table is local to the chunk, so threads do not share it. For n = 5 it holds 0,
            // 0.25, 0.5, 0.75 and 1; a lone point gets 0 instead of a division by zero.
            if (along.size() != n) {
                along.resize(n);
                for (uint64_t j = 0; j < n; ++j)
                    along[j] = n > 1 ? static_cast<float>(j) / static_cast<float>(n - 1) : 0.0f;
            }
            // Even steps keep t recoverable, because t spans at most 1: a lift of 6 gives values
            // from 6 to 7, and the next possible lift starts at 8. With a single value per point t
            // is written bare.
            const float lift = k > 1 ? static_cast<float>(2 * (hashMix(ids[i]) & 1023)) : 0.0f;
            const float* width = widths ? widths + offsets[i] : nullptr;
            float* out = dst + k * (offsets[i] - base);
            if (k == 2) {
                // What the renderer asks for, in a loop without the general case's branches.
                for (uint64_t j = 0; j < n; ++j) {
                    out[2 * j] = along[j] + lift;
                    out[2 * j + 1] = width ? width[j] : -1.0f;
                }
                continue;
            }
            // Handles every other k: one value is t alone, and those past the width are filled
            // with 0.5.
            for (uint64_t j = 0; j < n; ++j, out += k) {
                out[0] = along[j] + lift;
                if (k > 1)
                    out[1] = width ? width[j] : -1.0f;
                for (uint64_t m = 2; m < k; ++m)
                    out[m] = 0.5f;
            }
        }
    });
}

} // namespace velloran
