/*
 * Resolves the colour and shade of strand points and writes them as four floats each. The writers
 * go through baseColor and shadeValue, calling them once per strand where nothing varies along it
 * and once per point otherwise. The strands are split into chunks that fill disjoint parts of the
 * destination.
 */
#include "display/StrandColors.h"

#include "display/detail/strandChunks.h"
#include "display/strandColorSources.h"
#include "strands/HairColor.h"
#include "strands/StrandSet.h"

#include <cstring>

namespace velloran {

Vec3f StrandColors::baseColor(uint64_t strand, uint64_t point) const {
    if (colorR && colorG && colorB) {
        const uint64_t k = channelsPerPoint ? point : strand;
        const Vec3f c{(*colorR)[k], (*colorG)[k], (*colorB)[k]};
        return visibleHairColors ? visibleHairColor(c) : c;
    }
    // Also covers a colour list shorter than the strand count, which falls back to the default
    // colour.
    return strand < colors.size() ? colors[strand] : defaultModeColor;
}

// Without wetness, an iridescence of 0.4 gives 1.4. With wetness 0.5 it gives 500 + 4 + 0.2 =
// 504.2; wet values start at 4, so the two forms stay distinguishable.
float StrandColors::shadeValue(uint64_t strand, uint64_t point) const {
    const float iris = iridescence ? (*iridescence)[point] : 0.0f;
    if (!wetness)
        return iris + 1.0f;
    return lookQuantKey(iris, (*wetness)[wetnessPerPoint ? point : strand]);
}

void StrandColors::writeColors(float* dst) const {
    if (strands)
        writeColors(dst, 0, strands->strandCount());
}

void StrandColors::writeColors(float* dst, uint64_t first, uint64_t end) const {
    if (!strands || first >= end)
        return;
    const uint64_t* offsets = strands->offsets.get().data();
    const uint64_t base = offsets[first];
    // What does not vary along a strand is computed once per strand.
    const bool colorPerPoint = colorR && colorG && colorB && channelsPerPoint;
    // Iridescence is indexed by point, so its presence alone rules out one shade per strand.
    const bool shadePerPoint = iridescence || (wetness && wetnessPerPoint);
    detail::forStrandChunks(first, end, [&](uint64_t b, uint64_t e) {
        for (uint64_t i = b; i < e; ++i) {
            // An empty strand's offset is the next strand's first point, or the end of the arrays,
            // so it must not be sampled.
            if (offsets[i] == offsets[i + 1])
                continue;
            const Vec3f strandColor = baseColor(i, offsets[i]);
            const float strandShade = shadeValue(i, offsets[i]);
            if (!colorPerPoint && !shadePerPoint) {
                const float rgba[4] = {strandColor.x, strandColor.y, strandColor.z, strandShade};
                for (uint64_t p = offsets[i]; p < offsets[i + 1]; ++p)
                    std::memcpy(dst + 4 * (p - base), rgba, sizeof rgba);
                continue;
            }
            for (uint64_t p = offsets[i]; p < offsets[i + 1]; ++p) {
                const Vec3f c = colorPerPoint ? baseColor(i, p) : strandColor;
                float* out = dst + 4 * (p - base);
                out[0] = c.x;
                out[1] = c.y;
                out[2] = c.z;
                out[3] = shadePerPoint ? shadeValue(i, p) : strandShade;
            }
        }
    });
}

std::vector<float> StrandColors::pointColors() const {
    // Without strands the array is empty and writeColors returns before touching its pointer.
    std::vector<float> out(strands ? 4 * strands->pointCount() : 0);
    writeColors(out.data());
    return out;
}

} // namespace velloran
