#pragma once

#include "app/lookdev/renderer/lookdevGpu.h"

#include <QtGui/private/qrhi_p.h>

#include <cstdint>
#include <span>

namespace velloran::app {

// The hair synchronisation of LookdevRenderer::prepare, its partial upload test and the start
// of background builds are defined beside these helpers.

// Strands whose gap to the previous changed strand is below this are uploaded with it, so that
// scattered edits become few rectangles.
inline constexpr uint32_t hairRunGap = 64;

// The entries that write texels [first, first + count) of a 4096-wide texture from `source`,
// whose texel 0 is texel `first`: the rest of the first row when `first` is inside a row, the
// whole rows as one rectangle, then the start of the last row. None for no texels.
RowUploads texelRangeUploads(uint64_t first, uint64_t count, std::span<const float> source);

// Records those entries on the batch as one upload into level 0 of the texture.
void uploadTexelRange(QRhiResourceUpdateBatch& batch, QRhiTexture* texture, uint64_t first,
                      uint64_t count, std::span<const float> source);

} // namespace velloran::app
