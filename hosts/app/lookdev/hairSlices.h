#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velloran::app {

// The strands of a refine sample's smallest slice. On llvmpipe at 1440 x 900 most strands draw
// in a hundredth of a millisecond, but a few near the camera cost 8-13 ms each: a cut of 32
// strands held the window 100 ms however the sample was sliced.
inline constexpr uint32_t hairCutStrands = 4;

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

// Spreads a slice's measured time evenly over its intervals [from, to) of `intervalMs`, each
// keeping the most it was found to cost: a slice's mean hides the few costly strands in it, and
// a later, wider slice over them would lower their cost again. Nothing outside the table.
void noteIntervalCosts(std::span<float> intervalMs, std::size_t from, std::size_t to,
                       double measuredMs);

// Where a slice of the cut intervals [from, to) ends so that the known cost of its intervals
// (`intervalMs`, ms each, 0 where not measured) stays within `targetMs`: before the interval
// that would pass it, after `from`'s at least. Unknown or unmeasured costs leave `to`.
std::size_t sliceEndWithin(std::span<const float> intervalMs, std::size_t from, std::size_t to,
                           double targetMs);

// Where the slice from cut interval `from` of `intervals` ends: `size` intervals on (one at
// least, none past the last) unless the known costs in `intervalMs` end it first
// (sliceEndWithin); then `size` becomes what the slice holds, so that the next size grows from
// what was drawn: a size grown over cheap intervals overshot the next unmeasured ones by seconds.
std::size_t plannedSliceEnd(std::span<const float> intervalMs, std::size_t intervals,
                            std::size_t from, int& size, double targetMs);

// The size of the first slice from another view, whose costs are not known yet: the last
// view's measured intervals (`intervalMs`, 0 where not measured) tell what an interval costs on
// the mean, not where, so the slice is planned at twice that mean; `size` at most, and `size`
// itself when nothing was measured. A size grown over the last view's cheap intervals drew the
// next view's first slice in 80 ms instead of 35.
int newViewSliceSize(std::span<const float> intervalMs, int size, double targetMs);

} // namespace velloran::app
