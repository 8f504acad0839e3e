#pragma once

#include "graph/ParamSpec.h"

#include <string>

namespace velloran {

// The "subdivision" parameter of the nodes that bring a mesh in: "matchRender" (the mesh's own
// render level), "off" or 1 to 3 Catmull-Clark levels; its help text names the mesh by `noun`.
ParamSpec subdivisionParamSpec(const std::string& noun);

} // namespace velloran
