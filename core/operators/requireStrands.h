#pragma once

#include "graph/PortValue.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

class StrandSet;

// The strands held by input `index`. An index past the end, another alternative or a null
// pointer count as not connected: throws GraphError "<operator>: strands input not connected"
// for index 0, "<operator>: input <index> is not connected" for any other.
std::shared_ptr<const StrandSet> requireStrands(const std::vector<PortValue>& inputs,
                                                std::size_t index, const std::string& operatorName);

// The strands of a node's main input (input 0): requireStrands(inputs, 0, operatorName).
std::shared_ptr<const StrandSet> requireMainStrands(const std::vector<PortValue>& inputs,
                                                    const std::string& operatorName);

// A port value holding the strands, for operators that hand a set on as it is.
PortValue strandsValue(std::shared_ptr<const StrandSet> strands);

} // namespace velloran
