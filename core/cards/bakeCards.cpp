/*
 * Turns strands and a scalp into card texture maps, either as 8-bit maps kept in memory or as
 * float maps for export. Both paths build a CardBake first, derive their settings from it and then
 * raster in bands that a progress callback can stop. The export path draws larger than its target
 * and shrinks each band as it arrives; the sizing functions below decide resolution, enlargement
 * and padding for it.
 */
#include "cards/bakeCards.h"

#include "cards/detail/CardRaster.h"
#include "cards/detail/cardMapTexels.h"
#include "cards/rasterizeCardMaps.h"
#include "mesh/ScalpMesh.h"
#include "strands/CardMesh.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace velloran {

namespace {

constexpr int32_t largestRaster = 8192;
constexpr int32_t defaultAtlas = 2048;

CardBakeSettings baseSettings(const CardBake& bake, float occlusion) {
    CardBakeSettings settings;
    // The settings only borrow the scalp, so the bake that owns it must outlive them.
    settings.scalp = bake.scalp.get();
    settings.aoStrength = occlusion;
    return settings;
}

} // namespace

CardBake bakeCards(std::shared_ptr<const StrandSet> strands, std::shared_ptr<const ScalpMesh> scalp,
                   int32_t size, float occlusion, const CardBakeProgress& progress,
                   std::size_t bandRows) {
    // Both pointers are moved into the bake, so from here on they are reached through its members.
    CardBake bake(std::move(strands), std::move(scalp));
    CardBakeSettings settings = baseSettings(bake, occlusion);
    settings.size = size >= 1                    ? size
                    : bake.cards->atlasSize >= 1 ? bake.cards->atlasSize
                                                 : defaultAtlas;
    bake.mapBytes = bakeCardMaps(bake.strands.get(), *bake.cards, settings, progress, bandRows);
    // A finished raster is at least 8 texels a side: only a stopped one is empty.
    bake.stopped = bake.mapBytes.size == 0;
    return bake;
}

CardBake bakeCardsForExport(std::shared_ptr<const StrandSet> strands,
                            std::shared_ptr<const ScalpMesh> scalp, const CardMapOptions& options,
                            float occlusion, const CardBakeProgress& progress,
                            std::size_t bandRows) {
    CardBake bake(std::move(strands), std::move(scalp));
    const int32_t resolution = cardMapResolution(*bake.cards, options);
    // Computed from the same resolution and request as in exportBakeSettings, so this factor is
    // the one the raster size was multiplied by.
    const int32_t factor = supersampleFactor(resolution, options.supersample);
    const CardBakeSettings settings =
        exportBakeSettings(baseSettings(bake, occlusion), options, resolution);
    const detail::CardRaster raster(bake.strands.get(), *bake.cards, settings);
    // Each band holds whole blocks of the reduction, so it is reduced as soon as it is drawn.
    const int32_t side = raster.size() > resolution ? resolution : raster.size();
    const int32_t reduction = raster.size() / side;
    auto maps = std::make_shared<CardMaps>(detail::zeroCardMaps(side, raster.hasIridescence()));
    const auto whole = static_cast<std::size_t>(factor);
    // Rounds up to whole blocks: 5 rows at factor 4 become 8. A band that ended inside a block
    // would leave an output row without all its source rows.
    const std::size_t rows =
        bandRows == 0 ? raster.bandRows(whole) : (bandRows + whole - 1) / whole * whole;
    bake.stopped = !raster.rasterize(
        rows,
        [&](const CardMaps& band, std::size_t bandFirst, std::size_t first, std::size_t end) {
            if (reduction <= 1) {
                detail::copyCardMapRows(band, bandFirst, *maps, first, end);
                return;
            }
            const auto r = static_cast<std::size_t>(reduction);
            // Raster rows become output rows by division: at a reduction of 4, rows 8 to 16 fill
            // output rows 2 to 4, end excluded.
            detail::reduceCardMapRows(band, bandFirst, reduction, *maps, first / r,
                                      std::min(end / r, static_cast<std::size_t>(side)));
        },
        progress);
    // A stopped bake drops its partly filled maps instead of handing them out.
    if (!bake.stopped)
        bake.maps = std::move(maps);
    return bake;
}

int32_t cardMapResolution(const CardMesh& cards, const CardMapOptions& options) {
    const int32_t wanted = options.resolution >= 1 ? options.resolution
                           : cards.atlasSize >= 1  ? cards.atlasSize
                                                   : defaultAtlas;
    return std::clamp(wanted, 16, largestRaster);
}

int32_t supersampleFactor(int32_t resolution, int32_t requested) {
    int32_t factor = requested >= 4 ? 4 : requested >= 2 ? 2 : 1;
    // A resolution of 3000 with a request of 4 would need 12000 texels, so the factor falls to 2
    // and the raster to 6000. The product is taken in 64 bits so it cannot overflow.
    while (factor > 1 && static_cast<int64_t>(resolution) * factor > largestRaster)
        factor /= 2;
    return factor;
}

int32_t autoMapPadding(int32_t resolution) {
    // 4096 gives 16 texels; 1024 would give 4 and is raised to 8.
    return std::max(
        8, static_cast<int32_t>(std::lround(static_cast<double>(resolution) * 8.0 / 2048.0)));
}

CardBakeSettings exportBakeSettings(const CardBakeSettings& base, const CardMapOptions& options,
                                    int32_t resolution) {
    const int32_t factor = supersampleFactor(resolution, options.supersample);
    CardBakeSettings settings = base;
    settings.size = resolution * factor;
    // More passes than texels a side change nothing; the clamp keeps the product in range.
    const int64_t padding =
        int64_t{factor} * (options.padding >= 0 ? options.padding : autoMapPadding(resolution));
    settings.padding = static_cast<int32_t>(std::min<int64_t>(padding, settings.size));
    // Padding and minimum width are counted in raster texels, so both grow with the factor to keep
    // their size after the reduction. At resolution 2048 and factor 4, automatic padding is 4 x 8
    // = 32.
    settings.minStrandWidth = static_cast<float>(factor) * base.minStrandWidth;
    return settings;
}

} // namespace velloran
