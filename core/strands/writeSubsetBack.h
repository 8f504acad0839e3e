#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

class StrandSet;

// Writes the subset's points, widths (when both sets have one per point) and the values of
// channels present in both sets back into `full` at the strands named by `indices` (subset
// strand i replaces full strand indices[i]). Channels whose values are unchanged bit for bit
// stay shared; ids, roots, offsets and attachments are left alone. A strand whose point count
// differs copies the smaller count, so nothing past the replaced strand is written; indices at
// or past the full strand count and channels of the wrong length are skipped. An empty list
// leaves `full` untouched, its cached bounds included.
void writeSubsetBack(StrandSet& full, const StrandSet& subset,
                     const std::vector<uint32_t>& indices);

} // namespace velloran
