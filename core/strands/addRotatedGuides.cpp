#include "strands/addRotatedGuides.h"

#include "strands/MinimalRotation.h"
#include "strands/StrandFrames.h"
#include "strands/detail/Vec3x4.h"

#include <algorithm>
#include <array>

namespace velloran {

namespace {

using detail::broadcast;
using detail::Float4;
using detail::Vec3x4;

// Bounds the per-chunk parameter table, which lives on the stack.
constexpr std::size_t kChunk = 16;

enum class GuideMode : uint8_t { Identity, HalfTurn, General, Twist };

// One guide's rotation with its parameters broadcast to four lanes. The scalar path reads the
// same MinimalRotation and columns, so both paths share one formula and one operation order.
struct GuideTransform {
    GuideMode mode = GuideMode::Identity;
    MinimalRotation rotation;
    std::array<Vec3f, 3> columns;
    float weight = 0.0f;
    const float* block = nullptr;
    Vec3x4 axis;
    Float4 cosAngle;
    Float4 invOnePlusCos;
    Float4 weight4;
    std::array<Vec3x4, 3> columns4;
};

void prepareGuide(GuideTransform& g, const Vec3f& direction, bool enabled, const float* angle,
                  const Vec3f& strandDirection, float weight, const float* block) {
    g.weight = weight;
    g.block = block;
    g.weight4 = broadcast(weight);
    // NaN angles are "not 0" and select the twist.
    if (enabled && angle != nullptr && !(*angle == 0.0f)) {
        g.mode = GuideMode::Twist;
        g.columns = rotationFrame(direction, strandDirection, *angle);
        for (int c = 0; c < 3; ++c)
            g.columns4[c] = detail::broadcast(g.columns[c]);
        return;
    }
    g.rotation = enabled ? MinimalRotation(direction, strandDirection) : MinimalRotation();
    switch (g.rotation.kind) {
    case MinimalRotation::HalfTurn:
        g.mode = GuideMode::HalfTurn;
        break;
    case MinimalRotation::General:
        g.mode = GuideMode::General;
        break;
    default:
        g.mode = GuideMode::Identity;
        break;
    }
    g.axis = detail::broadcast(g.rotation.axis);
    g.cosAngle = broadcast(g.rotation.cosAngle);
    g.invOnePlusCos = broadcast(g.rotation.invOnePlusCos);
}

Vec3f rotateScalar(const GuideTransform& g, const Vec3f& v) {
    if (g.mode == GuideMode::Twist)
        return g.columns[0] * v.x + g.columns[1] * v.y + g.columns[2] * v.z;
    return g.rotation.apply(v);
}

// The four-lane forms of MinimalRotation::apply, written in its operation order.
Vec3x4 rotateGeneral(const GuideTransform& g, const Vec3x4& v) {
    return v * g.cosAngle + cross(g.axis, v) + g.axis * (dot(g.axis, v) * g.invOnePlusCos);
}

Vec3x4 rotateLanes(const GuideTransform& g, const Vec3x4& v) {
    switch (g.mode) {
    case GuideMode::HalfTurn:
        return g.axis * (broadcast(2.0f) * dot(g.axis, v)) - v;
    case GuideMode::General:
        return rotateGeneral(g, v);
    case GuideMode::Twist:
        return g.columns4[0] * v.x + g.columns4[1] * v.y + g.columns4[2] * v.z;
    default:
        return v;
    }
}

Vec3x4 loadPoints(const float* block, std::size_t stride, std::size_t j) {
    return {detail::load4(block + j), detail::load4(block + stride + j),
            detail::load4(block + 2 * stride + j)};
}

void storePoints(float* block, std::size_t stride, std::size_t j, const Vec3x4& v) {
    detail::store4(block + j, v.x);
    detail::store4(block + stride + j, v.y);
    detail::store4(block + 2 * stride + j, v.z);
}

template <bool AllGeneral>
void addChunkLanes(const GuideTransform* chunk, std::size_t count, std::size_t vectorEnd,
                   std::size_t stride, float* output) {
    for (std::size_t j = 0; j < vectorEnd; j += 4) {
        Vec3x4 sum = loadPoints(output, stride, j);
        for (std::size_t k = 0; k < count; ++k) {
            const GuideTransform& g = chunk[k];
            const Vec3x4 v = loadPoints(g.block, stride, j);
            const Vec3x4 turned = AllGeneral ? rotateGeneral(g, v) : rotateLanes(g, v);
            sum = sum + turned * g.weight4;
        }
        storePoints(output, stride, j, sum);
    }
}

void addChunkTail(const GuideTransform* chunk, std::size_t count, std::size_t begin,
                  std::size_t end, std::size_t stride, float* output) {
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
    const std::size_t vectorEnd = pointCount / 4 * 4;
    std::array<GuideTransform, kChunk> chunk;
    // Each point sums its guides in guide order whichever path computes it, and chunks follow
    // one another, so vector lanes and the scalar tail give the same bits.
    for (std::size_t first = 0; first < guideCount; first += kChunk) {
        const std::size_t count = std::min(kChunk, guideCount - first);
        bool allGeneral = true;
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t g = first + k;
            prepareGuide(chunk[k], guideDirections[g], guideFlags[g] != 0,
                         twistAngles != nullptr ? twistAngles + g : nullptr, strandDirection,
                         guideWeights[g], guideBlocks[g]);
            allGeneral = allGeneral && chunk[k].mode == GuideMode::General;
        }
        if (allGeneral)
            addChunkLanes<true>(chunk.data(), count, vectorEnd, planeStride, output);
        else
            addChunkLanes<false>(chunk.data(), count, vectorEnd, planeStride, output);
        addChunkTail(chunk.data(), count, vectorEnd, pointCount, planeStride, output);
    }
}

} // namespace velloran
