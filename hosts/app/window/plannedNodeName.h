#pragma once

#include <string>

namespace velloran::app {

class GpuLookPreview;

// The node the preview's active plan starts from, as its graph names it; empty without a plan.
// Compiled without Qt: the planner's headers name a member `slots`.
std::string plannedNodeName(const GpuLookPreview& preview);

} // namespace velloran::app
