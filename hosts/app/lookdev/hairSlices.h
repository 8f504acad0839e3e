#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velloran::app {

// Where one hair draw may be cut so that its parts, drawn in order, rasterise exactly what the
// whole draw does: index 0, the index after every `strandsPerCut`-th restart of triangle strips
// (of triangle lists, two triangles a segment, the start of every `strandsPerCut`-th strand after
// the first that draws a segment), and the end. Just {0} for no indices; `strandsPerCut` below 1
// counts as 1.
std::vector<uint32_t> hairDrawCuts(std::span<const uint32_t> indices, bool strips,
                                   uint32_t strandsPerCut);

// How many cut intervals the next slice of a refine sample draws: `size` scaled towards
// `targetMs` by the last slice's `measuredMs`: at most halved, grown by a quarter at most and
// by one at least, between 1 and `intervals` (at least 1). `size` itself, clamped, when nothing
// was measured (0 or less).
int nextSliceSize(int size, double measuredMs, double targetMs, int intervals);

// Where a slice of the cut intervals [from, to) ends so that the known cost of its intervals
// (`intervalMs`, ms each, 0 where not measured) stays within `targetMs`: before the interval
// that would pass it, after `from`'s at least. Unknown or unmeasured costs leave `to`.
std::size_t sliceEndWithin(std::span<const float> intervalMs, std::size_t from, std::size_t to,
                           double targetMs);

} // namespace velloran::app
