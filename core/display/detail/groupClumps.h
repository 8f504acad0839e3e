#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class StrandSet;
struct ClumpSet;

namespace detail {

// The clump of strands without a usable clump value or root: no points, a first point that is
// not finite, or a value or cell beyond 64 bits.
inline constexpr int64_t strayClumpKey = INT64_MIN;

// The strands grouped by the per-strand channel (each value rounded, halves away from zero),
// or without one by a grid over their first points, clumps numbered by first appearance, each
// run ordered by hashMix(id) then index. The samples are left empty and every choice reset.
std::unique_ptr<ClumpSet> groupClumps(const StrandSet& strands, const std::vector<float>* channel,
                                      uint64_t key);

// Every per-clump choice back to a fresh grouping's: level 255, not culled, drawn at level 0,
// no strand kept.
void resetClumpChoices(ClumpSet& clumps);

// A clump value rounded to the nearest integer, halves away from zero; strayClumpKey when it
// is not finite or its rounding lies outside the int64 range.
int64_t clumpValueKey(float value);

} // namespace detail
} // namespace velloran
