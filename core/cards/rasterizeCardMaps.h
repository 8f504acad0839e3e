#pragma once

#include "cards/CardBakeSettings.h"
#include "cards/CardMapBytes.h"
#include "cards/CardMaps.h"
#include "cards/bakeCards.h"

#include <cstddef>

namespace velloran {

class StrandSet;
struct CardMesh;

// The strands of every texture-owning card drawn into its atlas tile as anti-aliased ribbons,
// blended per texel into coverage and the attribute maps, empty texels padded `padding` times
// from their neighbours: max(size, 8) a side. `strands` is the set cards without a set of
// their own read (may be null). Independent of the thread count.
CardMaps rasterizeCardMaps(const StrandSet* strands, const CardMesh& cards,
                           const CardBakeSettings& settings);

// The same maps as 8-bit maps (makeCardMapBytes), converted band by band so that no float
// atlas is ever held whole; bands of `bandRows` rows (0: the scratch budget's), each reported
// to `progress`. Empty (size 0) when `progress` stopped it.
CardMapBytes bakeCardMaps(const StrandSet* strands, const CardMesh& cards,
                          const CardBakeSettings& settings, const CardBakeProgress& progress = {},
                          std::size_t bandRows = 0);

} // namespace velloran
