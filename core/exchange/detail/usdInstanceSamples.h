#pragma once

namespace velloran {
struct ScaleMesh;
class StrandSet;
} // namespace velloran

namespace velloran::detail {

class UsdFrameSamples;
struct UsdWriterState;

// First frame, after the strand spools: decides which of "instances", "scales" and
// "scaleInstances" the layer has, keeps their prototype names and creates their spools.
void addInstanceSpools(UsdWriterState& state, const StrandSet& strands, const ScaleMesh* scales);

// One sample per spool of those prims, in spool order; instances and scales whose prototype
// no longer has its first-frame name at its first-frame index are left out of the frame.
void writeInstanceSamples(UsdFrameSamples& samples, const UsdWriterState& state,
                          const StrandSet& strands, const ScaleMesh* scales);

} // namespace velloran::detail
