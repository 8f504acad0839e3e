#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class StrandSet;

// The per-strand channel "_preview" says how a strand takes part in the interactive preview:
// below 0.5 not shown, below 1.5 an ordinary strand, from 1.5 on a preview-only strand that
// the evaluated output leaves out. A set without the channel holds ordinary strands only.

// The strands shown: every strand without the channel, else those at 0.5 or above, in order.
std::vector<uint64_t> shownStrandIndices(const StrandSet& strands);

// Whether the set has the channel and some strand's value is at least 1.5.
bool hasPreviewOnlyStrands(const StrandSet& strands);

// Per strand its index once preview-only strands are removed, -1 for a removed one; empty when
// no strand is preview-only.
std::vector<int32_t> outputIndexMap(const StrandSet& strands);

// Whether `after` is `before` itself, or `before` with only the channel dropped: the same
// counts, the same ids and points storage, the channel on `before` alone. False for null.
bool lostPreviewChannel(const std::shared_ptr<const StrandSet>& before,
                        const std::shared_ptr<const StrandSet>& after);

// The set as the graph hands it out: the same object without the channel (and for null);
// otherwise a new set without the channel, holding only the strands below 1.5 when some are
// preview-only (arrays shared copy-on-write when all stay).
std::shared_ptr<const StrandSet> withoutPreviewStrands(std::shared_ptr<const StrandSet> strands);

} // namespace velloran
