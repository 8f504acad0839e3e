/*
 * Fills the four strand layers from one strand set. Each call sets the layer tints, derives the
 * drawing state and hashes it into a line key, then extends that to a full key with the colour
 * source and range. When the full key alone changed, a short path can swap just the coloured
 * layer's colours; an unchanged group ends the call; otherwise at most one of four geometries is
 * filled and all four are stored. The geometry helpers size their arrays first, so chunks of
 * strands can write to fixed places.
 */
#include "display/buildStrandGroup.h"

#include "display/DisplayBuilder.h"
#include "display/DisplayGeometry.h"
#include "display/DisplayInputs.h"
#include "display/StrandColors.h"
#include "display/StrandLines.h"
#include "display/detail/putVec.h"
#include "display/detail/strandChunks.h"
#include "display/detail/strandShadingFrame.h"
#include "display/detail/strokeMode.h"
#include "display/hashFloats.h"
#include "display/strandColorSources.h"
#include "mesh/ScalpMesh.h"
#include "strands/InstanceSet.h"
#include "strands/StrandFrames.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velloran {

namespace {

constexpr uint32_t dimLayer = 0;
constexpr uint32_t strandsLayer = 1;
constexpr uint32_t coloredLayer = 2;
constexpr uint32_t ribbonsLayer = 3;
constexpr float dimTint = 0.35f;

// What group 0 derives from its inputs and settings.
struct StrandGroupState {
    // Mode 2 draws nothing; 1 sends solid lines and scatter markers to the dim layer instead of
    // the strands layer.
    int32_t strokeMode = 0;
    bool litSolid = false;
    bool hidden = false;
    bool hiddenByInstances = false;
};

StrandGroupState strandGroupState(const DisplayInputs& inputs, const DisplaySettings& settings) {
    StrandGroupState state;
    state.strokeMode = detail::strokeMode(inputs, settings);
    state.litSolid = settings.colorMode == 0 && settings.litLines;
    // Asking for strand meshes hides the strands once there is a mesh to show; an empty mesh list
    // does not hide them.
    state.hidden = settings.cardView || (settings.showStrandMesh && !inputs.strandMeshes.empty());
    state.hiddenByInstances =
        inputs.strands && inputs.strands->instances && inputs.strands->instances->hideStrands;
    return state;
}

uint64_t signExtended(int32_t v) { return static_cast<uint64_t>(static_cast<int64_t>(v)); }

// True implies that inputs.strands is not null, which the dereferences in buildStrandGroup()
// depend on.
bool drawsStrands(const DisplayInputs& inputs, const StrandGroupState& state) {
    return inputs.strands && !state.hidden && !state.hiddenByInstances && state.strokeMode != 2;
}

// Whether the lit strands get look colours (hairLookColors, else wetnessColors).
bool drawsLookColors(const DisplayInputs& inputs, const DisplaySettings& settings,
                     const StrandGroupState& state) {
    const int32_t m = state.strokeMode;
    return drawsStrands(inputs, state) && state.litSolid && !inputs.viewingScatter &&
           (settings.ribbons || m != 1);
}

// Covers what shapes the stored layers apart from the colour source and range. A setting that
// alters the result but enters neither this key nor fullKeyOf() would leave stale layers in place.
uint64_t lineKeyOf(const DisplayInputs& inputs, const DisplaySettings& settings,
                   const StrandGroupState& state) {
    uint64_t h = hashMix(inputs.strandsVersion);
    // Wet strands are drawn in the strand colour, which the tints alone carry otherwise.
    if (drawsLookColors(inputs, settings, state) && lookColorsReadStrandColor(inputs, settings)) {
        const Vec3f c = settings.strandColor;
        h = hashCombine(hashCombine(hashCombine(h, c.x), c.y), c.z);
    }
    // Packs two settings in one number: stroke mode 1 with colour mode 2 gives 9, and pairs stay
    // distinct while the stroke mode is within 0 to 3.
    h = hashCombine(h, signExtended(state.strokeMode + 4 * settings.colorMode));
    h = hashCombine(h, settings.ribbonWidth);
    const uint64_t flags = (settings.ribbons ? 1u : 0u) | (state.litSolid ? 2u : 0u) |
                           (inputs.viewingScatter ? 4u : 0u) | (state.hidden ? 8u : 0u) |
                           (settings.lookColors ? 16u : 0u) | (state.hiddenByInstances ? 32u : 0u) |
                           (settings.visibleHairColors ? 64u : 0u);
    return hashCombine(h, flags);
}

uint64_t fullKeyOf(uint64_t lineKey, const DisplaySettings& settings) {
    // Seeded with the line key, so a change there carries into this key as well.
    uint64_t h = hashRawBytes(lineKey, settings.colorSource.data(), settings.colorSource.size());
    h = hashCombine(h, settings.colorMin);
    return hashCombine(h, settings.colorMax);
}

} // namespace

uint64_t strandLineKey(const DisplayInputs& inputs, const DisplaySettings& settings) {
    return lineKeyOf(inputs, settings, strandGroupState(inputs, settings));
}

// Appends a hexagon per strand as a fan of 7 vertices and 6 triangles, after whatever the geometry
// holds. Even an empty strand gets one, because a marker's place in the arrays follows from the
// strand's index alone.
void scatterMarkers(DisplayGeometry& geometry, const StrandSet& strands, const ScalpMesh* scalp) {
    constexpr uint64_t sides = 6;
    const uint64_t count = strands.strandCount();
    geometry.triangles = true;
    if (count == 0)
        return;
    const float area = scalp && scalp->totalArea() > 0.0f ? scalp->totalArea() : 1.0f;
    // The radius is 0.3 of the mean spacing between strands: 100 strands on an area of 4 give 0.3
    // * sqrt(0.04) = 0.06. Without a usable area, 1 stands in.
    const float size = 0.3f * std::sqrt(area / static_cast<float>(count));
    const uint64_t firstVertex = geometry.positions.size() / 3;
    const uint64_t firstIndex = geometry.indices.size();
    geometry.positions.resize(geometry.positions.size() + 3 * (sides + 1) * count);
    geometry.indices.resize(geometry.indices.size() + 3 * sides * count);
    std::array<float, sides> cosines{};
    std::array<float, sides> sines{};
    for (uint64_t k = 0; k < sides; ++k) {
        const double theta = static_cast<double>(k) * 2.0 * std::numbers::pi / sides;
        cosines[k] = static_cast<float>(std::cos(theta));
        sines[k] = static_cast<float>(std::sin(theta));
    }
    const uint64_t* offsets = strands.offsets.get().data();
    const Vec3f* points = strands.points.get().data();
    // Roots are read only when there is one per strand; otherwise indexing by strand could run
    // past their end.
    const bool rootsFit = strands.roots.get().size() == count;
    detail::forStrandChunks(0, count, [&](uint64_t b, uint64_t e) {
        for (uint64_t i = b; i < e; ++i) {
            const uint64_t n = offsets[i + 1] - offsets[i];
            const StrandRoot* root = rootsFit ? &strands.roots.get()[i] : nullptr;
            const bool onScalp = scalp && root && scalp->isValidRoot(*root);
            Vec3f p = n > 0 ? points[offsets[i]] : (onScalp ? scalp->positionAt(*root) : Vec3f{});
            Vec3f normal{0.0f, 1.0f, 0.0f};
            if (onScalp)
                normal = scalp->normalAt(*root);
            else if (n > 1)
                normal = normalized(points[offsets[i] + 1] - p);
            // The axes below need a unit direction, which a first segment of no length may not
            // give.
            if (length(normal) < 0.5f)
                normal = {0.0f, 1.0f, 0.0f};
            // Crosses with x unless the normal is nearly along it; from an |x| of 0.9 on, |z| is
            // at most about 0.44, so the cross with z cannot vanish.
            const Vec3f a = std::fabs(normal.x) < 0.9f
                                ? normalized(cross({1.0f, 0.0f, 0.0f}, normal))
                                : normalized(cross({0.0f, 0.0f, 1.0f}, normal));
            const Vec3f bAxis = cross(normal, a);
            // Raised a fifth of its radius along the normal, so the marker does not lie in the
            // surface at the root.
            const Vec3f centre = p + (0.2f * size) * normal;
            const uint64_t v0 = firstVertex + (sides + 1) * i;
            float* out = geometry.positions.data() + 3 * v0;
            detail::putVec(out, centre);
            for (uint64_t k = 0; k < sides; ++k)
                detail::putVec(out + 3 * (k + 1),
                               centre + size * (cosines[k] * a + sines[k] * bAxis));
            uint32_t* tri = geometry.indices.data() + firstIndex + 3 * sides * i;
            for (uint64_t k = 0; k < sides; ++k) {
                tri[3 * k] = static_cast<uint32_t>(v0);
                tri[3 * k + 1] = static_cast<uint32_t>(v0 + k + 1);
                // The last triangle wraps to the first rim vertex: for k = 5 it is v0, v0 + 6, v0
                // + 1. Since bAxis is normal x a, the fan runs counter-clockwise seen from the
                // normal's side.
                tri[3 * k + 2] = static_cast<uint32_t>(v0 + (k + 1) % sides + 1);
            }
        }
    });
}

// Builds a flat strip per strand, two vertices at each point. Lit strips get normals, tangents and
// optional look colours; unlit ones get a fixed light baked into their mode colour, so they need
// colours at every vertex.
DisplayGeometry ribbonGeometry(const std::shared_ptr<const StrandSet>& strandSet,
                               const ScalpMesh* scalp, const std::vector<Vec3f>& modeColors,
                               float ribbonWidth, bool lit,
                               const std::shared_ptr<const StrandColors>& lookColors) {
    DisplayGeometry geometry;
    geometry.triangles = true;
    if (!strandSet)
        return geometry;
    const StrandSet& strands = *strandSet;
    const uint64_t count = strands.strandCount();
    const uint64_t* offsets = strands.offsets.get().data();
    const Vec3f* points = strands.points.get().data();
    const float* widths = hasStrandWidths(strands) ? strands.widths.get().data() : nullptr;
    // Vertex and index starts per strand: only strands of two points or more get any, 2n
    // vertices and 6(n - 1) indices.
    std::vector<uint64_t> vertexStart(count + 1, 0);
    std::vector<uint64_t> indexStart(count + 1, 0);
    // Strands of 3, 1 and 2 points give vertex starts 0, 6, 6, 10 and index starts 0, 12, 12, 18,
    // so each strand can be filled on its own.
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t n = offsets[i + 1] - offsets[i];
        vertexStart[i + 1] = vertexStart[i] + (n > 1 ? 2 * n : 0);
        indexStart[i + 1] = indexStart[i] + (n > 1 ? 6 * (n - 1) : 0);
    }
    const uint64_t vertices = vertexStart[count];
    if (vertices == 0)
        return geometry;
    geometry.positions.resize(3 * vertices);
    geometry.indices.resize(indexStart[count]);
    if (lit)
        geometry.reserveShaded(vertices);
    const bool pointColors = lit ? lookColors != nullptr : true;
    if (pointColors)
        geometry.colors.resize(4 * vertices);
    const detail::RootNormalSource source(strands, scalp);
    const Vec3f light = normalized({0.4f, 0.8f, 0.45f});
    detail::forStrandChunks(0, count, [&](uint64_t b, uint64_t e) {
        for (uint64_t i = b; i < e; ++i) {
            const uint64_t n = offsets[i + 1] - offsets[i];
            if (n < 2)
                continue;
            const uint64_t v0 = vertexStart[i];
            const Vec3f rootNormal = source.rootNormal(strands, i);
            const Vec3f modeColor = i < modeColors.size() ? modeColors[i] : defaultModeColor;
            uint32_t* tri = geometry.indices.data() + indexStart[i];
            for (uint64_t j = 0; j < n; ++j) {
                const uint64_t p = offsets[i] + j;
                Vec3f normal, tangent;
                detail::shadingFrame(points + offsets[i], n, j, rootNormal, normal, tangent);
                // The strip spreads at right angles to both the strand and the root normal. Where
                // the strand runs along that normal the cross product vanishes, and any
                // perpendicular serves.
                const Vec3f side = cross(tangent, rootNormal);
                const Vec3f bAxis =
                    length(side) < 1e-4f ? anyPerpendicular(tangent) : normalized(side);
                const float half = ribbonWidth * 0.5f * (widths ? widths[p] : 0.01f);
                const uint64_t v = v0 + 2 * j;
                detail::putVec(geometry.positions.data() + 3 * v, points[p] - half * bAxis);
                detail::putVec(geometry.positions.data() + 3 * (v + 1), points[p] + half * bAxis);
                // Joins this pair of vertices to the previous one, so n points make n - 1 quads
                // and point 0 makes none. With v0 = 0 the first quad is 0, 1, 2 and 1, 3, 2.
                if (j > 0) {
                    const auto at = [](uint64_t x) { return static_cast<uint32_t>(x); };
                    const uint32_t quad[6] = {at(v - 2), at(v - 1), at(v),
                                              at(v - 1), at(v + 1), at(v)};
                    std::copy(quad, quad + 6, tri + 6 * (j - 1));
                }
                if (lit) {
                    // Runs from 0 at the first point to 1 at the last; n is at least 2 here, so
                    // the divisor is not 0.
                    const float t = static_cast<float>(j) / static_cast<float>(n - 1);
                    geometry.setShadedVertex(v, normal, tangent, t);
                    geometry.setShadedVertex(v + 1, normal, tangent, t);
                }
                if (pointColors) {
                    Vec3f rgb;
                    float alpha = 1.0f;
                    if (lit) {
                        rgb = lookColors->baseColor(i, p);
                        alpha = lookColors->shadeValue(i, p);
                    } else {
                        // The absolute value lights both faces alike, and the factor stays between
                        // 0.35 and 1, so a strip turned from the light keeps some of its colour.
                        const Vec3f facing = normalized(cross(bAxis, tangent));
                        rgb = modeColor * (std::fabs(dot(facing, light)) * 0.65f + 0.35f);
                    }
                    for (const uint64_t w : {v, v + 1}) {
                        float* c = geometry.colors.data() + 4 * w;
                        detail::putVec(c, rgb);
                        c[3] = alpha;
                    }
                }
            }
        }
    });
    return geometry;
}

void buildStrandGroup(DisplayBuilder& builder, const DisplayInputs& inputs,
                      const DisplaySettings& settings) {
    const Vec3f tint = settings.strandColor;
    // Tints are set ahead of the early returns, so a new strand colour can take effect without
    // rebuilding geometry.
    builder.layer(dimLayer).color = {dimTint * tint.x, dimTint * tint.y, dimTint * tint.z, 1.0f};
    for (const uint32_t i : {strandsLayer, coloredLayer, ribbonsLayer})
        builder.layer(i).color = {tint.x, tint.y, tint.z, 1.0f};

    const std::shared_ptr<const StrandSet>& strands = inputs.strands;
    const StrandGroupState state = strandGroupState(inputs, settings);
    const int32_t m = state.strokeMode;
    const uint64_t lineKey = lineKeyOf(inputs, settings, state);
    const uint64_t fullKey = fullKeyOf(lineKey, settings);
    const ScalpMesh* scalp = inputs.scalp.get();

    DisplayLayer& coloredSlot = builder.layer(coloredLayer);
    // The same line key with a new full key means that the colour source or range alone moved. The
    // layer must still hold one vertex per strand point, since the new colours are laid over the
    // old lines.
    if (strands && !state.hidden && !inputs.viewingScatter && !settings.ribbons &&
        !state.litSolid && settings.colorMode != 0 && m != 2 && lineKey == builder.lineKey() &&
        fullKey != builder.groupKey(0) && coloredSlot.hasContent &&
        strands->pointCount() == coloredSlot.vertexCount && coloredSlot.vertexCount != 0) {
        // This path returns before groupChanged(), so it has to record the key itself, or the next
        // call would come here again.
        builder.setGroupKey(0, fullKey);
        auto colors = std::make_shared<StrandColors>();
        colors->strands = strands;
        colors->colors =
            strandColorsByMode(*strands, scalp, settings.colorMode, settings.colorSource,
                               settings.colorMin, settings.colorMax);
        coloredSlot.colors = std::move(colors);
        coloredSlot.colorsChanged = true;
        if (!builder.keepGeometry)
            coloredSlot.geometry.reset();
        return;
    }
    if (!builder.groupChanged(0, fullKey))
        return;
    builder.setLineKey(lineKey);

    const bool drawn = drawsStrands(inputs, state);
    const bool scatter = inputs.viewingScatter;
    std::vector<Vec3f> modeColors;
    // Solid lines skip this, as they use the layer tint or look colours; unlit ribbons need it
    // even in colour mode 0, to bake their own.
    if (drawn && !scatter && (settings.colorMode != 0 || settings.ribbons))
        modeColors = strandColorsByMode(*strands, scalp, settings.colorMode, settings.colorSource,
                                        settings.colorMin, settings.colorMax);
    std::shared_ptr<const StrandColors> lookColors;
    if (drawsLookColors(inputs, settings, state)) {
        if (settings.lookColors)
            lookColors = hairLookColors(inputs, settings.visibleHairColors);
        // Wetness colours are used when look colours are off or hairLookColors() returns null.
        if (!lookColors)
            lookColors = wetnessColors(inputs, settings);
    }

    DisplayGeometry dim, lines, colored, ribbons;
    const bool solidFast = drawn && !scatter && !settings.ribbons && settings.colorMode == 0;
    if (drawn && scatter) {
        scatterMarkers(m == 1 ? dim : lines, *strands, scalp);
    } else if (drawn && settings.ribbons) {
        ribbons = ribbonGeometry(strands, scalp, modeColors, settings.ribbonWidth, state.litSolid,
                                 lookColors);
    } else if (drawn) {
        std::shared_ptr<const StrandColors> colors = lookColors;
        if (settings.colorMode != 0) {
            auto mode = std::make_shared<StrandColors>();
            mode->strands = strands;
            mode->colors = std::move(modeColors);
            // Guards front(), which needs at least one colour. The key hashes the colours as a
            // flat run of floats, and the | 1 keeps it from being 0.
            if (!mode->colors.empty())
                mode->key = hashCombine(uint64_t{4}, hashFloats(&mode->colors.front().x,
                                                                3 * mode->colors.size())) |
                            1;
            colors = std::move(mode);
        }
        DisplayGeometry& target = settings.colorMode != 0 ? colored : (m == 1 ? dim : lines);
        target.lines = std::make_shared<const StrandLines>(strands, inputs.scalp,
                                                           state.litSolid && m != 1, colors);
        target.texCoordSize = 1;
    }

    // For solid lines the flag goes to whichever of the two layers was left empty: dim here,
    // strands in the branch below. Other cases pass false for both.
    if (solidFast && m != 1) {
        builder.storeStrandLayer(dimLayer, std::move(dim), inputs, true);
        builder.storeStrandLayer(strandsLayer, std::move(lines), inputs, false);
    } else {
        builder.storeStrandLayer(dimLayer, std::move(dim), inputs, false);
        builder.storeStrandLayer(strandsLayer, std::move(lines), inputs, solidFast && m == 1);
    }
    builder.storeLayer(coloredLayer, std::move(colored));
    builder.storeLayer(ribbonsLayer, std::move(ribbons));
}

} // namespace velloran
