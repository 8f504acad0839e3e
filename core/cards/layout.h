#pragma once

#include "strands/CardMesh.h"

namespace velloran {

// Packs a fresh atlas for the mesh: repairs texture owners (one pointing at itself, past the
// end or at a card that shows another card's cell becomes an owner), gives every owner a cell
// of packAtlasCells (its width by cardWidth, its length along the spine, else the rows) with
// a gap of `spacing` (none below 0), copies cells and colour samples to the cards that show
// them, stores `spacing` and rebuilds the buffers without clamping. Mirroring is kept.
void layout(CardMesh& mesh, float spacing);

} // namespace velloran
