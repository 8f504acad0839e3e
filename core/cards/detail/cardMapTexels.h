#pragma once

#include "cards/CardMapBytes.h"
#include "cards/CardMaps.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran::detail {

// The channels of one value per texel, and those of three.
inline constexpr std::array<std::vector<float> CardMaps::*, 10> cardMapSingleChannels{
    &CardMaps::coverage,    &CardMaps::depth,    &CardMaps::ao,        &CardMaps::rootU,
    &CardMaps::rootV,       &CardMaps::seed,     &CardMaps::rootToTip, &CardMaps::clumpId,
    &CardMaps::iridescence, &CardMaps::thickness};
inline constexpr std::array<std::vector<float> CardMaps::*, 3> cardMapVectorChannels{
    &CardMaps::tangent, &CardMaps::normal, &CardMaps::color};

// Atlas rows per task when a pass over the maps runs in parallel over rows.
inline constexpr std::size_t cardMapRowGrain = 16;

// Maps `width` texels wide holding `rows` rows (a band when fewer than width), zero-filled.
CardMaps zeroCardMapRows(int32_t width, std::size_t rows, bool hasIridescence);

// Maps of `size` a side with every channel zero-filled at its full length.
CardMaps zeroCardMaps(int32_t size, bool hasIridescence);

// Byte maps of `size` a side, zero-filled; iridescence only when asked for.
CardMapBytes zeroCardMapBytes(uint32_t size, bool hasIridescence);

// The 8-bit conversion of `count` texels of `source` from texel `sourceTexel` on into `bytes`
// from texel `byteTexel` on. `source` may hold only some rows (a band); both are sized.
void convertCardMapTexels(const CardMaps& source, std::size_t sourceTexel, CardMapBytes& bytes,
                          std::size_t byteTexel, std::size_t count);

// Rows [firstRow, endRow) of `result` (result.size a side) reduced from `source`, whose arrays
// hold rows of source.size texels starting with atlas row `sourceFirstRow`, by factor x factor
// blocks, in parallel over rows. The source rows of those blocks must be present and the result
// rows zero.
void reduceCardMapRows(const CardMaps& source, std::size_t sourceFirstRow, int32_t factor,
                       CardMaps& result, std::size_t firstRow, std::size_t endRow);

// Copies rows of source (arrays from atlas row `sourceFirstRow`, source.size wide) into the
// same atlas rows of `result`, which is as wide.
void copyCardMapRows(const CardMaps& source, std::size_t sourceFirstRow, CardMaps& result,
                     std::size_t firstRow, std::size_t endRow);

} // namespace velloran::detail
