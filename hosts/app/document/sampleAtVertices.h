#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace velloran {
class ScalpMesh;
class Texture;
struct TexturePreview;
} // namespace velloran

namespace velloran::app {

// A texture map's image at every vertex of the scalp, so the display can draw it as a vertex
// map: each vertex takes the UV of the first triangle corner, in triangle order, that uses it;
// with 4 channels its R, G, B, A, else one value per vertex. A vertex whose UV is not finite, a
// vertex no corner uses, and every vertex of a scalp without UVs, stays 0.

// Each vertex's first corner's UV; NaN for a vertex no corner uses and for every vertex of a
// scalp without one UV per corner. It depends on the triangles and the UVs alone, so one table
// serves every image and every pose of the scalp.
std::vector<std::array<float, 2>> firstCornerUvs(const ScalpMesh& scalp);

// From the preview being painted: the texel at floor(W u), floor(H v), each clamped to the image
// and counted from its first stored row, its floats as they are (a texel past the data leaves
// 0); one channel is (R + G + B) / 3.
std::vector<float> sampleAtVertices(const std::vector<std::array<float, 2>>& vertexUvs,
                                    const TexturePreview& preview, int32_t channels);

// From a loaded texture: Texture::sample at the UV; one channel is the luminance
// 0.2126 R + 0.7152 G + 0.0722 B.
std::vector<float> sampleAtVertices(const std::vector<std::array<float, 2>>& vertexUvs,
                                    const Texture& texture, int32_t channels);

} // namespace velloran::app
