#pragma once

#include "cards/ScalpBake.h"
#include "cards/ScalpBakeSettings.h"

namespace velloran {

class ScalpMesh;
class StrandSet;

// Paints the part of every strand lying near the scalp into a texture over the scalp's UVs:
// the strands' root colours (strands farther out weigh more) and their coverage, softened by a
// blur following the mean root spacing. Throws std::invalid_argument "the scalp has no UVs to
// bake the groom into" when the scalp has no corner UVs.
ScalpBake bakeScalpTexture(const StrandSet& strands, const ScalpMesh& scalp,
                           const ScalpBakeSettings& settings);

} // namespace velloran
