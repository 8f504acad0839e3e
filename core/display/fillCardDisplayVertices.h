#pragma once

#include <cstddef>

namespace velloran {

struct CardMesh;
struct DisplayGeometry;

// Writes the vertices of card `card` into a geometry whose positions, normals and tangents
// hold 3 floats, texCoords 2 and colors 4 per mesh vertex: rows times max(widthSegments, 1) + 1
// vertices from firstVertex on, each with its point, its normal, the unit tangent along the card
// (central difference of its column's neighbouring rows, one-sided at the ends, zero for one
// row), with uvs its texU and texV, and the colour (tint / 2, 1 + iridescence) with tint 1 and
// iridescence 0 past their arrays. Vertices at or past vertexCount are skipped (a neighbour
// there does not take part in the tangent). Writes only the card's own vertices.
void fillCardDisplayVertices(const CardMesh& mesh, std::size_t vertexCount, DisplayGeometry& target,
                             bool withUvs, std::size_t card);

} // namespace velloran
