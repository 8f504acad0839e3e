/*
 * Spreads one value per scalp vertex over the triangle corners that use it, in triangle order, so
 * a vertex shared by several triangles is repeated once per corner.
 */
#include "fields/cornerColorsFromVertexMap.h"

#include <stdexcept>

namespace velloran {

std::vector<ScalpMesh::Color> cornerColorsFromVertexMap(const std::vector<float>& values,
                                                        const ScalpMesh& scalp, int32_t channels) {
    if (channels != 1 && channels != 4)
        throw std::invalid_argument(
            "cornerColorsFromVertexMap: a map has 1 channel (gray) or 4 (color)");
    // Keeps the pointer arithmetic below inside the values: with 4 channels and 10 points, 40
    // values are needed and vertex 9 reads values 36 to 39.
    if (values.size() != static_cast<std::size_t>(channels) * scalp.points().size())
        throw std::invalid_argument(
            "cornerColorsFromVertexMap: one value per scalp vertex and channel");
    std::vector<ScalpMesh::Color> colors;
    colors.reserve(3 * scalp.triangles().size());
    for (const ScalpMesh::Triangle& triangle : scalp.triangles())
        for (const int32_t vertex : triangle) {
            const float* v = values.data() + static_cast<std::size_t>(vertex) * channels;
            colors.push_back(channels == 1 ? ScalpMesh::Color{v[0], v[0], v[0], 1.0f}
                                           : ScalpMesh::Color{v[0], v[1], v[2], v[3]});
        }
    return colors;
}

} // namespace velloran
