#pragma once

#include <cstdint>

namespace velloran {

class FlowField;
class ScalpMesh;
struct DisplayGeometry;

namespace detail {

// Scalp points per field tick: max(1, floor(points / 1500)).
uint64_t flowTickStride(uint64_t pointCount);

// The field ticks of flowArrowLines: at every flowTickStride-th scalp point with a closest point
// whose flow is longer than 0.5, an arrow of tickLength lifted `lift` along the unit normal.
void addFlowFieldTicks(const FlowField& flow, const ScalpMesh& scalp, float lift, float tickLength,
                       DisplayGeometry& field);

} // namespace detail
} // namespace velloran
