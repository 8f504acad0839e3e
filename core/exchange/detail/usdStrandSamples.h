#pragma once

namespace velloran {
struct CurveArrays;
} // namespace velloran

namespace velloran::detail {

class UsdFrameSamples;
struct UsdWriterState;

// First frame: fixes the root UV, colour and channel choices from arrays and creates the
// spools of the "strands" curves, in the order writeStrandSamples fills them.
void addStrandSpools(UsdWriterState& state, const CurveArrays& arrays);

// One sample per "strands" spool: counts, points, extent, widths, ids, root UVs, colours and
// the channels chosen by the first frame, zeros where this frame lacks them.
void writeStrandSamples(UsdFrameSamples& samples, const UsdWriterState& state,
                        const CurveArrays& arrays);

} // namespace velloran::detail
