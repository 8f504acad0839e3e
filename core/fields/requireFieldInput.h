#pragma once

#include "graph/PortValue.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

class FieldValue;

// The field on input `index`. Throws GraphError "<node>: connect a field to '<port>'" when the
// node has no such input or it holds no field.
std::shared_ptr<const FieldValue> requireFieldInput(const std::vector<PortValue>& inputs,
                                                    std::size_t index, const std::string& node,
                                                    const std::string& port);

} // namespace velloran
