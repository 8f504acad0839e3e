#pragma once

#include "graph/Operator.h"

#include <memory>
#include <string>

namespace velloran {

// A throw-away operator of the type with a node's "params" (JSON text) applied leniently, so a
// node's actual ports and parameters can be asked: text that is not a JSON object leaves the
// defaults, and a member that cannot be read is skipped. Throws GraphError only for an unknown
// type.
std::unique_ptr<Operator> configuredOperator(const std::string& type, const std::string& params);

} // namespace velloran
