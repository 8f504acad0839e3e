#pragma once

#include "strands/CardMesh.h"

#include <cstddef>
#include <vector>

namespace velloran {

class ScalpMesh;

// Rebuilds the row lists from the spine lists: max(rows, 2) rows evenly spread over the spine
// stations, the first on station 0 and the last on the last station. Fold slopes are resampled
// only when both spine lists hold one value per station, volume normals only when they hold
// one per station. Requires at least two spine points with sides, normals and widths for each;
// with fewer the rows are left empty.
void resampleRows(CardMesh::Card& card);

// The vertices across the card at a row, from its negative edge to its positive edge: the two
// halves and the fold line of a folded card with widthSegments 2, else widthSegments + 1
// vertices on the bowed cross-section. Requires row < the number of rows.
std::vector<Vec3f> rowVertices(const CardMesh::Card& card, std::size_t row);

// rowVertices into the caller's vector (resized; its capacity is kept).
void rowVerticesInto(const CardMesh::Card& card, std::size_t row, std::vector<Vec3f>& out);

// The fold slope of a row from a per-row list (rowFoldSlopesPositive or ...Negative); 0 past
// the list's end, as for a card without fold slopes.
float rowFoldSlope(const std::vector<float>& slopes, std::size_t row);

// Rebuilds rootPoints: the first row seated `height` above the scalp along the local normals,
// or lifted as a whole when seating makes it collapse. Left empty without rows, without
// triangles, or when the scalp is farther than 4 x height from rootPosition.
void seatRoot(CardMesh::Card& card, const ScalpMesh& scalp, const Vec3f& rootPosition,
              float height);

} // namespace velloran
