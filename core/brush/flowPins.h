#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <map>
#include <vector>

namespace velloran {

class ScalpMesh;
struct FlowPin;
struct FlowSet;

// The unit vector of (1 - t) a + t b, or a when that is shorter than 1e-6.
Vec3f blendDirections(const Vec3f& a, const Vec3f& b, float t);

// The pin's unit world direction (zero for a zero one); `normal` receives the surface normal
// there when given. The pin's location must be valid on the scalp.
Vec3f flowPinDirection(const ScalpMesh& scalp, const FlowPin& pin, Vec3f* normal = nullptr);

// The pin re-rooted at the scalp point closest to `point`, pointing along `direction`, its line
// and place kept. False, the pin unchanged, when no surface point is found or the direction is
// along the surface normal.
bool moveFlowPin(const ScalpMesh& scalp, FlowPin& pin, const Vec3f& point, const Vec3f& direction);
// The same at the pin's own location.
bool turnFlowPin(const ScalpMesh& scalp, FlowPin& pin, const Vec3f& direction);

// Pin indices by flow line (line 0 or more), each line ordered by seq, ties in index order.
std::map<int32_t, std::vector<uint64_t>> flowLines(const FlowSet& flow);

} // namespace velloran
