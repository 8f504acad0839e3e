/*
 * Flattens per-corner colours into per-vertex floats: one pass over the colours settles the
 * channel count, then a walk over the triangles copies each corner's colour to the vertex it
 * names.
 */
#include "fields/vertexValuesFromCorners.h"

#include <algorithm>

namespace velloran {

namespace {

// NaN compares unequal, so a NaN colour is never grey.
bool isOpaqueGrey(const ScalpMesh::Color& color) {
    return color[0] == color[1] && color[1] == color[2] && color[3] == 1.0f;
}

} // namespace

VertexValues vertexValuesFromCorners(const ScalpMesh& scalp,
                                     const std::vector<ScalpMesh::Color>& colors) {
    VertexValues out;
    // all_of holds for an empty list, so no colours at all give one channel.
    out.channels = std::all_of(colors.begin(), colors.end(), isOpaqueGrey) ? 1 : 4;
    const auto c = static_cast<std::size_t>(out.channels);
    out.values.assign(c * scalp.points().size(), 0.0f);
    const std::vector<ScalpMesh::Triangle>& triangles = scalp.triangles();
    // The bound needs all three corners: with 7 colours, triangle 1 ends at 5 and is read,
    // triangle 2 would end at 8 and is skipped whole.
    for (std::size_t t = 0; t < triangles.size() && 3 * t + 2 < colors.size(); ++t)
        for (std::size_t k = 0; k < 3; ++k) {
            const ScalpMesh::Color& color = colors[3 * t + k];
            float* vertex = out.values.data() + c * static_cast<std::size_t>(triangles[t][k]);
            std::copy_n(color.begin(), c, vertex);
        }
    return out;
}

} // namespace velloran
