/*
 * Repaints a texture map made for one scalp onto another scalp's UV layout. Each covered texel of
 * the new map becomes a surface point, the transfer finds the matching place on the old scalp, and
 * the old image is sampled at the UV there. Inputs are checked before the paint is built; the rows
 * then run in parallel over shared tables that they only read.
 */
#include "images/projectTexture.h"

#include "images/RestPoseTransfer.h"
#include "images/Texture.h"
#include "images/mapChannels.h"
#include "images/sampleMapColor.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <stdexcept>

namespace velloran {

TexturePaint projectTexture(const Texture& texture, int32_t channels, const ScalpTransfer& transfer,
                            int32_t width, int32_t height) {
    checkSingleImage(texture);
    checkMapChannels(channels, "projectTexture");
    const ScalpMesh& oldScalp = transfer.oldScalp();
    const ScalpMesh& newScalp = transfer.newScalp();
    if (oldScalp.cornerUvs().empty())
        throw std::invalid_argument("the old scalp has no UVs to read the texture map at");
    if (newScalp.cornerUvs().empty())
        throw std::invalid_argument("the new scalp has no UVs to paint a texture map on");
    // Width and height fall back separately: asking for 512 x 0 of a 1024 x 2048 texture gives 512
    // x 2048.
    const int32_t w = width > 0 ? width : texture.width();
    const int32_t h = height > 0 ? height : texture.height();
    // These starting values remain wherever a texel is uncovered or has no match on the old scalp;
    // a colour map starts as opaque black.
    TexturePaint paint = channels == 4
                             ? TexturePaint(newScalp, w, h, std::array<float, 4>{0, 0, 0, 1})
                             : TexturePaint(newScalp, w, h, 0.0f);
    const RestPoseTransfer rest(transfer);
    const ScalpTransfer& used = rest.used(transfer);
    const TexelTable& table = paint.texels();
    std::vector<float>& pixels = paint.mutablePixels();
    const auto c = static_cast<std::size_t>(channels);
    parallelFor(
        0, static_cast<std::size_t>(h),
        [&](std::size_t y) {
            // Row y owns the texels from y * w up to (y + 1) * w, so no two rows write the same
            // pixel.
            for (std::size_t t = y * static_cast<std::size_t>(w);
                 t < (y + 1) * static_cast<std::size_t>(w); ++t) {
                const TexelSample& s = table.samples[t];
                if (s.triangle < 0)
                    continue;
                const StrandRoot location{s.triangle, s.b1, s.b2};
                // The query has to be in the pose the chosen transfer works in, so it switches to
                // the rest position together with that transfer.
                const Vec3f query = rest.active
                                        ? newScalp.restPositionAt(location, table.positions[t])
                                        : table.positions[t];
                const SurfacePoint hit = used.locate(query, location);
                if (hit.location.face < 0)
                    continue;
                const ScalpMesh::Uv uv = oldScalp.uvAt(hit.location);
                if (c == 1) {
                    pixels[t] = std::clamp(sampleMapGray(texture, uv[0], uv[1]), 0.0f, 1.0f);
                    continue;
                }
                const std::array<float, 4> rgba = sampleMapColor(texture, uv[0], uv[1]);
                // Colour texels take four floats in a row: texel 5 fills 20 to 23.
                for (std::size_t k = 0; k < 4; ++k)
                    pixels[4 * t + k] = std::clamp(rgba[k], 0.0f, 1.0f);
            }
        },
        1);
    return paint;
}

TexturePaint projectTexture(const Texture& texture, int32_t channels, const ScalpMesh& oldScalp,
                            const ScalpMesh& newScalp, const BoundsFit& transform, int32_t width,
                            int32_t height) {
    return projectTexture(texture, channels, ScalpTransfer(oldScalp, newScalp, transform), width,
                          height);
}

} // namespace velloran
