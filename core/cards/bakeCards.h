#pragma once

#include "cards/CardBake.h"
#include "cards/CardBakeSettings.h"
#include "cards/CardMapOptions.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace velloran {

class ScalpMesh;
class StrandSet;
struct CardMesh;

// Told (bands drawn, bands) on the calling thread after each band of a bake's raster; false
// stops the bake there.
using CardBakeProgress = std::function<bool(std::size_t bandsDone, std::size_t bands)>;

// The in-memory bake: the CardBake of the strands and scalp with 8-bit maps of `size` a side
// (below 1: the cards' atlasSize, else 2048; no upper clamp) drawn with occlusion strength
// `occlusion`, in bands of `bandRows` raster rows (0: as many as the scratch budget holds).
// A bake `progress` stops is `stopped`, without maps. CardBake's errors.
CardBake bakeCards(std::shared_ptr<const StrandSet> strands, std::shared_ptr<const ScalpMesh> scalp,
                   int32_t size, float occlusion, const CardBakeProgress& progress = {},
                   std::size_t bandRows = 0);

// The export bake: float maps of cardMapResolution a side, drawn supersampled by
// supersampleFactor and reduced band by band; `bandRows` (0: the scratch budget's) is rounded
// up to a multiple of the factor. Stopped as bakeCards is. CardBake's errors.
CardBake bakeCardsForExport(std::shared_ptr<const StrandSet> strands,
                            std::shared_ptr<const ScalpMesh> scalp, const CardMapOptions& options,
                            float occlusion, const CardBakeProgress& progress = {},
                            std::size_t bandRows = 0);

// options.resolution when 1 or more, else the cards' atlasSize when 1 or more, else 2048;
// clamped to 16..8192.
int32_t cardMapResolution(const CardMesh& cards, const CardMapOptions& options);

// 4 for a request of 4 or more, 2 for 2 or 3, else 1; halved while above 1 and resolution x F
// exceeds 8192.
int32_t supersampleFactor(int32_t resolution, int32_t requested);

// max(8, resolution x 8 / 2048 rounded).
int32_t autoMapPadding(int32_t resolution);

// The base settings at resolution x F a side, padding F x (options.padding when 0 or more,
// else autoMapPadding) and F x the minimum strand width, F = supersampleFactor.
CardBakeSettings exportBakeSettings(const CardBakeSettings& base, const CardMapOptions& options,
                                    int32_t resolution);

} // namespace velloran
