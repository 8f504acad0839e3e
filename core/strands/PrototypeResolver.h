#pragma once

#include "strands/InstanceSet.h"

#include <functional>
#include <string>

namespace velloran {

// How a host supplies the prototype meshes that are not built in: the mesh of that name, owned
// by the host, or null when it knows none. May be empty; never called from parallel loops.
using PrototypeResolver = std::function<const InstancePrototype*(const std::string& name)>;

} // namespace velloran
