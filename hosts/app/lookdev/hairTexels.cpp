/*
 * Flattens one strand's channels into floats for the shaders: eight per point and twelve per
 * strand, with four more per point for colour. Channels are read at indices into the whole set,
 * while the output pointers already stand at the strand's own texels and are indexed from zero.
 * The strand texels carry the first point and the point count, which tie them to the point texels.
 * A strand without points still gets its strand texels.
 */
#include "app/lookdev/hairTexels.h"

#include "app/lookdev/HairBuffers.h"
#include "mesh/ScalpMesh.h"
#include "strands/HairColor.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <algorithm>
#include <vector>

namespace velloran::app {
namespace {

// The value of a channel at i, or the fallback without the channel.
float channelOr(const std::vector<float>* channel, uint64_t i, float fallback) {
    // Only a null channel falls back; one that is present must reach index i, as nothing checks
    // its length.
    return channel ? (*channel)[i] : fallback;
}

// Points closer than the threshold have no usable direction, so +y stands in and the division
// never meets a zero length.
Vec3f hairTangent(const Vec3f& from, const Vec3f& to) {
    const Vec3f d = to - from;
    const float len = length(d);
    if (len > 1e-12f)
        return d * (1.0f / len); // one division, not three: the point loop's longest wait
    return {0.0f, 1.0f, 0.0f};
}

// The sources are tried in order: the vane normal, the scalp's normal at a valid root, the
// direction of the first segment, then +y. The roots are read only when there is a scalp.
Vec3f rootNormal(const HairChannels& view, uint64_t strand, const Vec3f* points, uint64_t n) {
    Vec3f normal;
    if (vaneNormalAt(view.vaneNormals, strand, normal))
        return normal;
    if (view.scalp && strand < view.roots->size()) {
        const StrandRoot& root = (*view.roots)[strand];
        if (view.scalp->isValidRoot(root))
            return view.scalp->normalAt(root);
    }
    if (n > 1)
        return normalized(points[1] - points[0]);
    return {0.0f, 1.0f, 0.0f};
}

// One splitmix64 step seeded with the id; its top 24 bits, which the mix's last shift leaves
// alone, make the float.
float strandRandom(const HairChannels& view, uint64_t strand) {
    // Seeding with the id keeps a strand's random value when its index shifts; the index serves
    // only where the ids run short.
    const uint64_t k = strand < view.ids->size() ? (*view.ids)[strand] : strand;
    return unitFloat(hashMix(k ^ 0x1D0Dull));
}

} // namespace

void writeHairStrandTexels(const HairChannels& view, uint64_t strand, float* pointTexels,
                           float* strandTexels) {
    const StrandSet& set = *view.strands;
    const uint64_t first = set.offsets.get()[strand];
    const uint64_t n = set.strandPointCount(strand);
    const Vec3f* points = set.strandPoints(strand);
    const std::vector<float>& widths = *view.widths;
    const auto strandIndex = static_cast<float>(strand);
    for (uint64_t i = 0; i < n; ++i) {
        const Vec3f& p = points[i];
        // The tangent spans both neighbours, clamped at the ends: of three points, the first uses
        // 0 to 1, the middle 0 to 2 and the last 1 to 2. A lone point is its own neighbour and
        // gets the +y fallback.
        const Vec3f t = hairTangent(points[i == 0 ? 0 : i - 1], points[std::min(i + 1, n - 1)]);
        const uint64_t point = first + i;
        float* texel = pointTexels + 8 * i;
        texel[0] = p.x;
        texel[1] = p.y;
        texel[2] = p.z;
        texel[3] = strandIndex;
        texel[4] = t.x;
        texel[5] = t.y;
        texel[6] = t.z;
        texel[7] = point < widths.size() ? widths[point] : 0.01f;
    }

    const Vec3f normal = rootNormal(view, strand, points, n);
    strandTexels[0] = channelOr(view.melanin, strand, 0.35f);
    strandTexels[1] = channelOr(view.melaninRedness, strand, 0.2f);
    strandTexels[2] = strandRandom(view, strand);
    strandTexels[3] = static_cast<float>(first);
    strandTexels[4] = channelOr(view.strandColorR, strand, view.defaultColor.x);
    strandTexels[5] = channelOr(view.strandColorG, strand, view.defaultColor.y);
    strandTexels[6] = channelOr(view.strandColorB, strand, view.defaultColor.z);
    strandTexels[7] = static_cast<float>(n);
    strandTexels[8] = normal.x;
    strandTexels[9] = normal.y;
    strandTexels[10] = normal.z;
    strandTexels[11] = view.feathers.hasVane(strand) ? 1.0f : 0.0f;
}

void writeHairColorTexels(const HairChannels& view, uint64_t strand, float* colorTexels) {
    const StrandSet& set = *view.strands;
    const uint64_t first = set.offsets.get()[strand];
    const uint64_t n = set.strandPointCount(strand);
    const Vec3f strandColor{channelOr(view.strandColorR, strand, view.defaultColor.x),
                            channelOr(view.strandColorG, strand, view.defaultColor.y),
                            channelOr(view.strandColorB, strand, view.defaultColor.z)};
    for (uint64_t i = 0; i < n; ++i) {
        const uint64_t point = first + i;
        float* texel = colorTexels + 4 * i;
        // The red channel decides for all three, so green and blue must be present whenever it is.
        if (view.pointColorR) {
            texel[0] = (*view.pointColorR)[point];
            texel[1] = (*view.pointColorG)[point];
            texel[2] = (*view.pointColorB)[point];
        } else {
            texel[0] = strandColor.x;
            texel[1] = strandColor.y;
            texel[2] = strandColor.z;
        }
        const float iridescence = channelOr(view.iridescence, point, 0.0f);
        if (view.wetness) {
            // Wetness may hold one value per point or per strand, and the flag picks the matching
            // index; iridescence is always read per point.
            const float wetness = (*view.wetness)[view.wetnessPerPoint ? point : strand];
            texel[3] = lookQuantKey(iridescence, wetness);
        } else {
            texel[3] = iridescence;
        }
    }
}

} // namespace velloran::app
