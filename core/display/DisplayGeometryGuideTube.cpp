#include "display/DisplayGeometry.h"

#include "guides/GuideTube.h"
#include "guides/HierarchyGuide.h"
#include "guides/TubeProfile.h"
#include "strands/StrandFrames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace velloran {

namespace {

constexpr uint32_t tubeRings = 25;
constexpr uint32_t roundTubeSides = 16;

void appendTubeVertex(DisplayGeometry& g, const Vec3f& position, const Vec3f& normal) {
    g.positions.insert(g.positions.end(), {position.x, position.y, position.z});
    g.normals.insert(g.normals.end(), {normal.x, normal.y, normal.z});
}

// Rings from rotation-minimising frames: ring i at the share i / 24 of the point index, in the
// frame of the nearer point, radius the tube's width there. Returns the tip's normal.
Vec3f appendRoundRings(DisplayGeometry& g, const HierarchyGuide& guide, float widthScale) {
    const std::vector<Vec3f>& p = guide.points;
    const std::size_t n = p.size();
    const std::vector<StrandFrame> frames = strandFrames(p.data(), n, guide.frameUp);
    std::array<float, roundTubeSides> cosines{};
    std::array<float, roundTubeSides> sines{};
    for (uint32_t k = 0; k < roundTubeSides; ++k) {
        const float a = static_cast<float>(k) * 2.0f * std::numbers::pi_v<float> /
                        static_cast<float>(roundTubeSides);
        cosines[k] = std::cos(a);
        sines[k] = std::sin(a);
    }
    for (uint32_t i = 0; i < tubeRings; ++i) {
        const float s = static_cast<float>(i) / static_cast<float>(tubeRings - 1);
        const float t = static_cast<float>(n - 1) * s;
        const std::size_t j = std::min(static_cast<std::size_t>(std::floor(t)), n - 2);
        const float f = t - static_cast<float>(j);
        const Vec3f centre = (1.0f - f) * p[j] + f * p[j + 1];
        const StrandFrame& frame = frames[f >= 0.5f ? j + 1 : j];
        const float r = guide.tube.widthAt(s) * widthScale;
        for (uint32_t k = 0; k < roundTubeSides; ++k) {
            const Vec3f d = cosines[k] * frame.normal + sines[k] * frame.binormal;
            appendTubeVertex(g, centre + r * d, d);
        }
    }
    return frames.back().tangent;
}

// Rings through every second outline point of the tube's cross-section, each normal across
// the outline between the point's two neighbours.
void appendShapedRings(DisplayGeometry& g, const GuideTube& tube,
                       const std::vector<ProfilePoint>& outline) {
    const std::size_t m = outline.size();
    for (uint32_t i = 0; i < tubeRings; ++i) {
        const float s = static_cast<float>(i) / static_cast<float>(tubeRings - 1);
        const Vec3f c = tube.pointAt(s, 0.0f, 0.0f);
        const Vec3f u = tube.pointAt(s, 1.0f, 0.0f) - c;
        const Vec3f v = tube.pointAt(s, 0.0f, 1.0f) - c;
        const float uu = std::max(lengthSquared(u), 1e-20f);
        const float vv = std::max(lengthSquared(v), 1e-20f);
        for (std::size_t q = 0; q + 1 < m; q += 2) {
            const ProfilePoint& next = outline[(q + 1) % m];
            const ProfilePoint& prev = outline[(q + m - 1) % m];
            const Vec3f across = ((next.y - prev.y) / uu) * u + ((prev.x - next.x) / vv) * v;
            const Vec3f normal = length(across) > 0.0f ? normalized(across) : normalized(u);
            appendTubeVertex(g, c + outline[q].x * u + outline[q].y * v, normal);
        }
    }
}

} // namespace

void DisplayGeometry::addGuideTube(const HierarchyGuide& guide, float widthScale) {
    const std::vector<Vec3f>& p = guide.points;
    if (p.size() < 2)
        return;
    const auto base = static_cast<uint32_t>(vertexCount());
    uint32_t ring = roundTubeSides;
    Vec3f tipNormal;
    if (guide.tube.isShaped()) {
        const GuideTube tube(p.data(), p.size(), guide.frameUp, guide.tube, widthScale);
        const std::vector<ProfilePoint>& outline = tube.outline().points;
        ring = static_cast<uint32_t>(outline.size() / 2);
        if (ring == 0)
            return;
        appendShapedRings(*this, tube, outline);
        tipNormal = normalized(p[p.size() - 1] - p[p.size() - 2]);
    } else {
        tipNormal = appendRoundRings(*this, guide, widthScale);
    }
    for (uint32_t r = 0; r + 1 < tubeRings; ++r) {
        for (uint32_t k = 0; k < ring; ++k) {
            const uint32_t a = base + r * ring + k;
            const uint32_t b = base + r * ring + (k + 1) % ring;
            indices.insert(indices.end(), {a, b, b + ring, a, b + ring, a + ring});
        }
    }
    const uint32_t tip = base + tubeRings * ring;
    appendTubeVertex(*this, p.back(), tipNormal);
    const uint32_t last = base + (tubeRings - 1) * ring;
    for (uint32_t k = 0; k < ring; ++k)
        indices.insert(indices.end(), {tip, last + k, last + (k + 1) % ring});
}

} // namespace velloran
