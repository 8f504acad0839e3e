#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class StrandSet;

// The checks and the values-only update behind Merge's incremental paths; `previous` is the
// join of a and b the node produced last.

// Whether x lies unchanged in layout inside previous from strand `firstStrand` and point
// `firstPoint` on: same ids, roots and point ranges, every channel of x there with the same
// default, and x carries no instances, cards or feathers. With groupIds, x's "clumpId",
// "braidId", "featherId" and "_preview" values also equal previous's first ones bit for bit.
bool layoutMatches(const StrandSet& x, const StrandSet& previous, uint64_t firstStrand,
                   uint64_t firstPoint, bool groupIds);

// Whether the group ids of a that b's are moved above, and a's "_preview" that picks them,
// equal previous's first values bit for bit, at the listed strands or, without a list, at all.
// Only channels both a and b have count.
bool groupIdsKept(const StrandSet& a, const StrandSet& b, const StrandSet& previous,
                  const std::vector<uint32_t>* listed);

// previous with the widths and channel values of the changed sides written over it, copying
// just the arrays that differ; null when a side's channel names or defaults differ from
// previous's, a set lacks one width per point, or a's group ids changed.
std::shared_ptr<const StrandSet> mergeValuesOnly(const StrandSet& a, const StrandSet& b,
                                                 const StrandSet& previous, bool aChanged,
                                                 bool bChanged);

} // namespace velloran
