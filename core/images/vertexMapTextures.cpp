/*
 * Converts maps both ways between per-vertex values and a texture: one direction averages texture
 * samples taken at triangle corners, the other paints texels by blending the vertex values of the
 * triangle they lie on. Vertex data is a flat array indexed as channels x vertex + channel, sized
 * from scalp.points(). Inputs are checked before anything is allocated, so a bad map throws early.
 */
#include "images/vertexMapTextures.h"

#include "images/mapChannels.h"
#include "images/sampleMapColor.h"
#include "images/vertexMapValues.h"
#include "mesh/ScalpMesh.h"

#include <algorithm>
#include <stdexcept>

namespace velloran {

std::vector<float> vertexMapFromTexture(const Texture& texture, const ScalpMesh& scalp,
                                        int32_t channels) {
    checkMapChannels(channels, "vertexMapFromTexture");
    checkSingleImage(texture);
    if (scalp.cornerUvs().empty())
        throw std::invalid_argument("the scalp has no UVs to read a texture map at");
    const auto c = static_cast<std::size_t>(channels);
    const std::size_t n = scalp.points().size();
    // Samples are summed per corner and divided at the end, so a vertex on a UV seam mixes the
    // colours from both sides. The mean counts corners, not triangle area: four corners reading
    // 1.0 and two reading 0.4 give 4.8 / 6 = 0.8.
    std::vector<float> sums(c * n, 0.0f);
    std::vector<int32_t> counts(n, 0);
    const auto& triangles = scalp.triangles();
    const auto& uvs = scalp.cornerUvs();
    for (std::size_t t = 0; t < triangles.size(); ++t)
        for (std::size_t k = 0; k < 3; ++k) {
            const auto i = static_cast<std::size_t>(triangles[t][k]);
            const ScalpMesh::Uv& uv = uvs[3 * t + k];
            if (c == 1) {
                sums[i] += sampleMapGray(texture, uv[0], uv[1]);
            } else {
                const std::array<float, 4> rgba = sampleMapColor(texture, uv[0], uv[1]);
                for (std::size_t j = 0; j < 4; ++j)
                    sums[4 * i + j] += rgba[j];
            }
            ++counts[i];
        }
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < c; ++j) {
            float& v = sums[c * i + j];
            // The zero count must be caught before the division. Index 3 is reached only with four
            // channels, where it is alpha and defaults to opaque.
            v = counts[i] == 0 ? (j == 3 ? 1.0f : 0.0f)
                               : std::clamp(v / static_cast<float>(counts[i]), 0.0f, 1.0f);
        }
    return sums;
}

TexturePaint textureFromVertexMap(const std::vector<float>& values, int32_t channels,
                                  const ScalpMesh& scalp, int32_t width, int32_t height) {
    checkMapChannels(channels, "textureFromVertexMap");
    const std::size_t n = scalp.points().size();
    if (channels == 1) {
        if (values.size() != n)
            throw std::invalid_argument("textureFromVertexMap: one value per scalp vertex");
        TexturePaint paint(scalp, width, height, 0.0f);
        paint.assign([&](const TexelSample& s) {
            const float g = vertexMapValueAt(values, scalp, {s.triangle, s.b1, s.b2});
            // Alpha is a plain 1 here, whereas vertexMapColorAt would return the weight sum, which
            // rounding can move slightly off 1.
            return std::array<float, 4>{g, g, g, 1.0f};
        });
        return paint;
    }
    if (values.size() != 4 * n)
        throw std::invalid_argument("textureFromVertexMap: four values per scalp vertex");
    TexturePaint paint(scalp, width, height, std::array<float, 4>{0, 0, 0, 1});
    paint.assign([&](const TexelSample& s) {
        return vertexMapColorAt(values, 4, scalp, {s.triangle, s.b1, s.b2});
    });
    return paint;
}

} // namespace velloran
