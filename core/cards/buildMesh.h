#pragma once

#include "strands/CardMesh.h"

namespace velloran {

// Rebuilds the mesh's seven buffers from its cards: per card a grid of rows (root first) by
// widthSegments + 1 columns (negative edge first; three on a folded card with widthSegments 2),
// the root row snapped onto rootPoints and the snap fading out over the first tenth, shading
// normals, atlas coordinates in the card's cell (u mirrored where asked, kept inside the cell
// when clampAcross), tints, and iridescence when some card has any. Sets every card's
// firstVertex. A card whose row lists are shorter than its rows, or with fewer than 2 rows, gets
// no vertices.
void buildMesh(CardMesh& mesh, bool clampAcross);

// The ratio between the colour of the card's own strands and that of the card whose cell it
// shows at t (0 root, 1 tip), per channel in [0, 2]; (1, 1, 1) unless it has 8 colour samples
// and as many owner samples, and 1 in a channel where the owner is nearly black.
Vec3f tintAt(const CardMesh::Card& card, float t);

} // namespace velloran
