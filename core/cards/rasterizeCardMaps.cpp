/*
 * Runs CardRaster over the atlas band by band and gathers the finished rows, either as float maps
 * or directly as 8-bit maps. Both functions allocate the zeroed result first and let the callback
 * fill rows first to end - 1. The band passed in starts at atlas row bandFirst, so source and
 * destination offsets differ.
 */
#include "cards/rasterizeCardMaps.h"

#include "cards/detail/CardRaster.h"
#include "cards/detail/cardMapTexels.h"
#include "strands/parallelFor.h"

namespace velloran {

CardMaps rasterizeCardMaps(const StrandSet* strands, const CardMesh& cards,
                           const CardBakeSettings& settings) {
    const detail::CardRaster raster(strands, cards, settings);
    CardMaps maps = detail::zeroCardMaps(raster.size(), raster.hasIridescence());
    raster.rasterize(
        0, [&](const CardMaps& band, std::size_t bandFirst, std::size_t first, std::size_t end) {
            detail::copyCardMapRows(band, bandFirst, maps, first, end);
        });
    return maps;
}

CardMapBytes bakeCardMaps(const StrandSet* strands, const CardMesh& cards,
                          const CardBakeSettings& settings, const CardBakeProgress& progress,
                          std::size_t bandRows) {
    const detail::CardRaster raster(strands, cards, settings);
    const auto n = static_cast<std::size_t>(raster.size());
    CardMapBytes bytes =
        detail::zeroCardMapBytes(static_cast<uint32_t>(n), raster.hasIridescence());
    const bool finished = raster.rasterize(
        bandRows,
        [&](const CardMaps& band, std::size_t bandFirst, std::size_t first, std::size_t end) {
            parallelFor(
                first, end,
                [&](std::size_t y) {
                    // For n = 1024 and bandFirst = 256, row 300 is read from texel 44 x 1024 of
                    // the band and written to texel 300 x 1024.
                    detail::convertCardMapTexels(band, (y - bandFirst) * n, bytes, y * n, n);
                },
                16);
        },
        progress);
    // A stopped run leaves rows unconverted, so the partial bytes are dropped.
    return finished ? bytes : CardMapBytes{};
}

} // namespace velloran
