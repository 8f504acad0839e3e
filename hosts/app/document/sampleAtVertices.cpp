#include "app/document/sampleAtVertices.h"

#include "images/Texture.h"
#include "mesh/ScalpMesh.h"
#include "session/TexturePreview.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace velloran::app {
namespace {

using Rgba = std::array<float, 4>;

// The walk both sources share: `sample` gives the RGBA at a UV, `gray` the one value of a
// one-channel map. Each vertex is sampled once, at its first corner's UV.
template <typename Sample, typename Gray>
std::vector<float> firstCornerSamples(const std::vector<ScalpMesh::Uv>& uvs, int32_t channels,
                                      const Sample& sample, const Gray& gray) {
    std::vector<float> values(uvs.size() * (channels == 4 ? 4 : 1), 0.0f);
    for (std::size_t vertex = 0; vertex < uvs.size(); ++vertex) {
        const ScalpMesh::Uv& uv = uvs[vertex];
        // floor() of an infinite or NaN UV has no texel; an unused vertex's is NaN too.
        if (!std::isfinite(uv[0]) || !std::isfinite(uv[1]))
            continue;
        const Rgba rgba = sample(uv[0], uv[1]);
        if (channels == 4)
            std::copy(rgba.begin(), rgba.end(), values.data() + 4 * vertex);
        else
            values[vertex] = gray(rgba);
    }
    return values;
}

// The texel index along one side: floor(side x t) clamped to the side, in floats, so that no
// value converts out of range.
std::size_t texelAlong(int32_t side, float t) {
    const float at = std::floor(static_cast<float>(side) * t);
    return static_cast<std::size_t>(std::clamp(at, 0.0f, static_cast<float>(side - 1)));
}

} // namespace

// The corners are walked backwards, so the last write of a vertex is its first corner.
std::vector<ScalpMesh::Uv> firstCornerUvs(const ScalpMesh& scalp) {
    const float none = std::numeric_limits<float>::quiet_NaN();
    const std::size_t count = scalp.points().size();
    std::vector<ScalpMesh::Uv> at(count, ScalpMesh::Uv{none, none});
    const std::vector<ScalpMesh::Triangle>& triangles = scalp.triangles();
    const std::vector<ScalpMesh::Uv>& uvs = scalp.cornerUvs();
    if (uvs.size() != 3 * triangles.size())
        return at;
    for (std::size_t t = triangles.size(); t-- > 0;)
        for (std::size_t corner = 3; corner-- > 0;) {
            const auto vertex = static_cast<std::size_t>(triangles[t][corner]);
            if (vertex < count)
                at[vertex] = uvs[3 * t + corner];
        }
    return at;
}

std::vector<float> sampleAtVertices(const std::vector<ScalpMesh::Uv>& vertexUvs,
                                    const TexturePreview& preview, int32_t channels) {
    if (preview.width < 1 || preview.height < 1)
        return std::vector<float>(vertexUvs.size() * (channels == 4 ? 4 : 1), 0.0f);
    const auto width = static_cast<std::size_t>(preview.width);
    const std::vector<float>& rgba = preview.rgba;
    return firstCornerSamples(
        vertexUvs, channels,
        [&](float u, float v) -> Rgba {
            const std::size_t at =
                4 * (texelAlong(preview.height, v) * width + texelAlong(preview.width, u));
            if (at + 4 > rgba.size())
                return {0.0f, 0.0f, 0.0f, 0.0f};
            return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
        },
        [](const Rgba& c) { return (c[0] + c[1] + c[2]) / 3.0f; });
}

std::vector<float> sampleAtVertices(const std::vector<ScalpMesh::Uv>& vertexUvs,
                                    const Texture& texture, int32_t channels) {
    return firstCornerSamples(
        vertexUvs, channels, [&](float u, float v) { return texture.sample(u, v); },
        [](const Rgba& c) { return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; });
}

} // namespace velloran::app
