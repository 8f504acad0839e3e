#pragma once

#include "cards/CardBakeSettings.h"
#include "cards/CardMaps.h"
#include "cards/bakeCards.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace velloran {

class StrandSet;
struct CardMesh;

namespace detail {

// Receives finished rows [firstRow, endRow) of the atlas. `band` is size texels wide and its
// arrays hold the rows from atlas row `bandFirstRow` on (its own rows plus a halo).
using CardBandSink = std::function<void(const CardMaps& band, std::size_t bandFirstRow,
                                        std::size_t firstRow, std::size_t endRow)>;

// The card atlas drawn band by band: each band of rows plus `padding` rows each side is drawn
// from the cards whose tiles meet it, clipped to it, normalised, padded and finished, so every
// texel sees the same strands in the same order and any band height gives the same maps. The
// occlusion grid, shading table and drawing order are made once, at construction. The strands
// and cards must outlive it.
class CardRaster {
public:
    CardRaster(const StrandSet* strands, const CardMesh& cards, const CardBakeSettings& settings);
    ~CardRaster();
    CardRaster(const CardRaster&) = delete;
    CardRaster& operator=(const CardRaster&) = delete;

    int32_t size() const; // max(settings.size, 8)
    bool hasIridescence() const;

    // Own rows per band within the scratch budget, a multiple of `multiple` (at least one).
    std::size_t bandRows(std::size_t multiple) const;

    // Draws the atlas in bands of `rows` own rows (0: bandRows(1); a band may end early at the
    // atlas's last row), handing each band's own rows to the sink in order, then telling
    // `progress` (bands done, bands). False when `progress` stopped it: no later band is drawn.
    bool rasterize(std::size_t rows, const CardBandSink& sink,
                   const CardBakeProgress& progress = {}) const;

private:
    struct Plan;
    std::unique_ptr<Plan> plan_;
};

} // namespace detail
} // namespace velloran
