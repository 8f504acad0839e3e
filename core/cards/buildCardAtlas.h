#pragma once

#include "cards/CardAtlas.h"
#include "strands/CardMesh.h"

namespace velloran {

// One entry per card in order: its node name, strand ids (`strands` serves cards without a set
// of their own; may be null), cell, mirroring, cardWidth, flyaway and feather flags, and the
// owner's colour samples (its own when it has none).
CardAtlas buildCardAtlas(const CardMesh& mesh, const StrandSet* strands);

} // namespace velloran
