#pragma once

#include <cstdint>

namespace velloran {

class ReferenceCurves;
class StrandSet;

// How a strand gets its length back: each segment's length from the reference, the whole
// strand scaled to the reference's length, or its own points respaced evenly.
enum class RestoreMode { segments, scale, even };

// One evaluation's restore, read-only while strands are restored.
struct RestoreSettings {
    RestoreMode mode = RestoreMode::segments;
    const ReferenceCurves& reference;
    // The strands as they arrive; their points are read, never the output's, whose array may
    // be made private by another strand's task meanwhile.
    const StrandSet& input;
};

// Writes strand s of `strands` restored from the input's strand s by the mode, the root kept; a
// strand
// without a reference of its id (modes segments and scale), of fewer than 2 points or (scale)
// without length is not written.
void restoreStrand(const RestoreSettings& restore, StrandSet& strands, uint64_t s);

} // namespace velloran
