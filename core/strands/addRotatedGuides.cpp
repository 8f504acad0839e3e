/*
 * Adds a weighted sum of rotated guide vectors onto planar output, four points at a time with a
 * scalar tail for the rest. Guides are taken in chunks: each chunk first turns its directions,
 * flags and angles into a table of ready-made transforms on the stack, then the lane loop and the
 * tail loop both run over that table. Both loops start from what the output already holds, which
 * is how the chunks accumulate.
 */
#include "strands/addRotatedGuides.h"

#include "strands/MinimalRotation.h"
#include "strands/StrandFrames.h"
#include "strands/detail/Vec3x4.h"
#include "strands/detail/minimalRotationLanes.h"

#include <algorithm>
#include <array>
#include <new>

namespace velloran {

namespace {

using detail::broadcast;
using detail::Float4;
using detail::Vec3x4;

// Bounds the per-chunk parameter table, which lives on the stack.
constexpr std::size_t kChunk = 16;

enum class GuideMode : uint8_t { Identity, HalfTurn, General, Twist };

// One guide's rotation, with its parameters broadcast to four lanes. The scalar path reads the
// same MinimalRotation and columns, so both paths share one formula and one operation order.
struct GuideTransform {
    // Members are initialised in declaration order, and both mode and rotationLanes read rotation,
    // so rotation must stay declared before them.
    MinimalRotation rotation;
    GuideMode mode;
    detail::MinimalRotationLanes rotationLanes;
    // Filled in Twist mode only, where they replace rotation and rotationLanes; the other modes
    // must not read them.
    std::array<Vec3f, 3> columns;
    std::array<Vec3x4, 3> columns4;
    float weight;
    Float4 weight4;
    // Borrowed from the caller, so the guide's floats must outlive the chunk that uses them.
    const float* block;

    GuideTransform(const Vec3f& direction, bool enabled, const float* angle,
                   const Vec3f& strandDirection, float w, const float* guideBlock)
        : rotation(enabled && !twists(enabled, angle) ? MinimalRotation(direction, strandDirection)
                                                      : MinimalRotation()),
          mode(twists(enabled, angle) ? GuideMode::Twist : modeOf(rotation)),
          rotationLanes(rotation), weight(w), weight4(broadcast(w)), block(guideBlock) {
        // A twisting guide left rotation at its default above, since these columns hold the
        // complete turn, minimal rotation and twist together.
        if (mode != GuideMode::Twist)
            return;
        columns = rotationFrame(direction, strandDirection, *angle);
        for (int c = 0; c < 3; ++c)
            columns4[c] = detail::broadcast(columns[c]);
    }

    // NaN angles are "not 0" and select the twist.
    static bool twists(bool enabled, const float* angle) {
        // A guide that is switched off ignores its angle, and -0 counts as 0.
        return enabled && angle != nullptr && !(*angle == 0.0f);
    }

    static GuideMode modeOf(const MinimalRotation& r) {
        switch (r.kind) {
        case MinimalRotation::HalfTurn:
            return GuideMode::HalfTurn;
        case MinimalRotation::General:
            return GuideMode::General;
        default:
            return GuideMode::Identity;
        }
    }
};

// Room for one chunk's transforms, left unconstructed: only the slots a chunk uses are built,
// instead of clearing some 5 KB per call.
class ChunkTable {
public:
    // Written out because the union member has a constructor of its own, which rules out a
    // defaulted one here. It builds no transform; a slot may be read only after something has been
    // constructed in it.
    ChunkTable() {}
    GuideTransform* data() { return items_; }

private:
    union {
        GuideTransform items_[kChunk];
    };
};

Vec3f rotateScalar(const GuideTransform& g, const Vec3f& v) {
    // Matrix times vector by columns, summed in x, y, z order. rotateLanes must keep the same
    // order, or the tail's rounding would drift from the lanes'.
    if (g.mode == GuideMode::Twist)
        return g.columns[0] * v.x + g.columns[1] * v.y + g.columns[2] * v.z;
    return g.rotation.apply(v);
}

Vec3x4 rotateLanes(const GuideTransform& g, const Vec3x4& v) {
    if (g.mode == GuideMode::Twist)
        return g.columns4[0] * v.x + g.columns4[1] * v.y + g.columns4[2] * v.z;
    return g.rotationLanes.apply(v);
}

// Reads four neighbouring points, one plane at a time: with stride 10 and j = 4 these are floats 4
// to 7, 14 to 17 and 24 to 27.
Vec3x4 loadPoints(const float* block, std::size_t stride, std::size_t j) {
    return {detail::load4(block + j), detail::load4(block + stride + j),
            detail::load4(block + 2 * stride + j)};
}

void storePoints(float* block, std::size_t stride, std::size_t j, const Vec3x4& v) {
    detail::store4(block + j, v.x);
    detail::store4(block + stride + j, v.y);
    detail::store4(block + 2 * stride + j, v.z);
}

// AllGeneral takes the mode test out of the inner loop. It may be true only if every guide of the
// chunk is in General mode, because the modes are not looked at then.
template <bool AllGeneral>
void addChunkLanes(const GuideTransform* chunk, std::size_t count, std::size_t vectorEnd,
                   std::size_t stride, float* output) {
    for (std::size_t j = 0; j < vectorEnd; j += 4) {
        // Points are the outer loop, so each sum stays in a local over the whole chunk and the
        // output is loaded and stored once per four points.
        Vec3x4 sum = loadPoints(output, stride, j);
        for (std::size_t k = 0; k < count; ++k) {
            const GuideTransform& g = chunk[k];
            const Vec3x4 v = loadPoints(g.block, stride, j);
            const Vec3x4 turned = AllGeneral ? g.rotationLanes.applyGeneral(v) : rotateLanes(g, v);
            sum = sum + turned * g.weight4;
        }
        storePoints(output, stride, j, sum);
    }
}

void addChunkTail(const GuideTransform* chunk, std::size_t count, std::size_t begin,
                  std::size_t end, std::size_t stride, float* output) {
    // Handles the at most three points left after the last full group of four.
    for (std::size_t j = begin; j < end; ++j) {
        Vec3f sum{output[j], output[stride + j], output[2 * stride + j]};
        for (std::size_t k = 0; k < count; ++k) {
            const GuideTransform& g = chunk[k];
            const Vec3f v{g.block[j], g.block[stride + j], g.block[2 * stride + j]};
            sum = sum + rotateScalar(g, v) * g.weight;
        }
        output[j] = sum.x;
        output[stride + j] = sum.y;
        output[2 * stride + j] = sum.z;
    }
}

} // namespace

void addRotatedGuides(const Vec3f* guideDirections, const uint8_t* guideFlags,
                      const Vec3f& strandDirection, const float* const* guideBlocks,
                      const float* guideWeights, std::size_t guideCount, std::size_t pointCount,
                      std::size_t planeStride, float* output, const float* twistAngles) {
    // Rounds down to a multiple of four: 10 points give 8, leaving 8 and 9 to the tail. Below four
    // points the tail does all the work.
    const std::size_t vectorEnd = pointCount / 4 * 4;
    ChunkTable table;
    GuideTransform* chunk = table.data();
    // Each point sums its guides in guide order whichever path computes it, and chunks follow
    // one another, so vector lanes and the scalar tail give the same bits.
    for (std::size_t first = 0; first < guideCount; first += kChunk) {
        // 40 guides run as chunks of 16, 16 and 8. With no guides the loop is not entered and the
        // output stays as it was.
        const std::size_t count = std::min(kChunk, guideCount - first);
        bool allGeneral = true;
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t g = first + k;
            // Builds over the slot's transform from the previous chunk without destroying it,
            // which works because GuideTransform has a trivial destructor; ChunkTable would not
            // compile otherwise.
            new (&chunk[k]) GuideTransform(guideDirections[g], guideFlags[g] != 0,
                                           twistAngles != nullptr ? twistAngles + g : nullptr,
                                           strandDirection, guideWeights[g], guideBlocks[g]);
            // One guide of another mode sends the whole chunk through the loop that checks modes.
            allGeneral = allGeneral && chunk[k].mode == GuideMode::General;
        }
        if (allGeneral)
            addChunkLanes<true>(chunk, count, vectorEnd, planeStride, output);
        else
            addChunkLanes<false>(chunk, count, vectorEnd, planeStride, output);
        // Must run before the next chunk is built, since that overwrites the table.
        addChunkTail(chunk, count, vectorEnd, pointCount, planeStride, output);
    }
}

} // namespace velloran
