#include "display/detail/writeGuideTube.h"

#include "display/detail/putVec.h"
#include "guides/GuideTube.h"
#include "guides/HierarchyGuide.h"
#include "guides/TubeProfile.h"
#include "strands/StrandFrames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace velloran::detail {

namespace {

constexpr uint32_t tubeRings = 25;
constexpr uint32_t roundTubeSides = 16;

// Writes vertices into arrays sized for the whole tube: an insert per vertex was most of the
// tube layer's build.
struct TubeVertices {
    float* positions;
    float* normals;

    void add(const Vec3f& position, const Vec3f& normal) {
        detail::putVec(positions, position);
        detail::putVec(normals, normal);
        positions += 3;
        normals += 3;
    }
};

// cos and sin of the round tube's sides, worked out once.
struct SideAngles {
    std::array<float, roundTubeSides> cosines{};
    std::array<float, roundTubeSides> sines{};
};

const SideAngles& roundTubeAngles() {
    static const SideAngles angles = [] {
        SideAngles a;
        for (uint32_t k = 0; k < roundTubeSides; ++k) {
            const float angle = static_cast<float>(k) * 2.0f * std::numbers::pi_v<float> /
                                static_cast<float>(roundTubeSides);
            a.cosines[k] = std::cos(angle);
            a.sines[k] = std::sin(angle);
        }
        return a;
    }();
    return angles;
}

// Rings from rotation-minimising frames: ring i at the share i / 24 of the point index, in the
// frame of the nearer point, radius the tube's width there. Returns the tip's normal.
Vec3f appendRoundRings(TubeVertices& out, const HierarchyGuide& guide, float widthScale) {
    const std::vector<Vec3f>& p = guide.points;
    const std::size_t n = p.size();
    const std::vector<StrandFrame> frames = strandFrames(p.data(), n, guide.frameUp);
    const auto& [cosines, sines] = roundTubeAngles();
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
            out.add(centre + r * d, d);
        }
    }
    return frames.back().tangent;
}

// Rings through every second outline point of the tube's cross-section, each normal across
// the outline between the point's two neighbours.
void appendShapedRings(TubeVertices& out, const GuideTube& tube,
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
            out.add(c + outline[q].x * u + outline[q].y * v, normal);
        }
    }
}

// Vertices round one ring: every second outline point of a shaped tube (GuideTube's outline is
// its spec's profile).
uint32_t ringVertices(const HierarchyGuide& guide) {
    return guide.tube.isShaped() ? static_cast<uint32_t>(guide.tube.profile().points.size() / 2)
                                 : roundTubeSides;
}

} // namespace

GuideTubeSize guideTubeSize(const HierarchyGuide& guide) {
    const uint64_t ring = ringVertices(guide);
    if (guide.points.size() < 2 || ring == 0)
        return {};
    // The rings and the tip; quads between the rings and a fan to the tip.
    return {uint64_t{tubeRings} * ring + 1, (uint64_t{tubeRings} - 1) * ring * 6 + ring * 3};
}

void writeGuideTube(const HierarchyGuide& guide, float widthScale, uint32_t base, float* positions,
                    float* normals, uint32_t* indices) {
    const std::vector<Vec3f>& p = guide.points;
    const uint32_t ring = ringVertices(guide);
    if (p.size() < 2 || ring == 0)
        return;
    TubeVertices out{positions, normals};
    Vec3f tipNormal;
    if (guide.tube.isShaped()) {
        const GuideTube tube(p.data(), p.size(), guide.frameUp, guide.tube, widthScale);
        appendShapedRings(out, tube, tube.outline().points);
        tipNormal = normalized(p[p.size() - 1] - p[p.size() - 2]);
    } else {
        tipNormal = appendRoundRings(out, guide, widthScale);
    }
    out.add(p.back(), tipNormal);
    uint32_t* index = indices;
    for (uint32_t r = 0; r + 1 < tubeRings; ++r) {
        for (uint32_t k = 0; k < ring; ++k, index += 6) {
            const uint32_t a = base + r * ring + k;
            const uint32_t b = base + r * ring + (k + 1) % ring;
            const uint32_t quad[6] = {a, b, b + ring, a, b + ring, a + ring};
            std::copy(quad, quad + 6, index);
        }
    }
    const uint32_t tip = base + tubeRings * ring;
    const uint32_t last = base + (tubeRings - 1) * ring;
    for (uint32_t k = 0; k < ring; ++k, index += 3) {
        const uint32_t fan[3] = {tip, last + k, last + (k + 1) % ring};
        std::copy(fan, fan + 3, index);
    }
}

} // namespace velloran::detail
