#pragma once

#include "graph/GraphDocument.h"

#include <cstdint>
#include <string>

namespace velloran::gpu::detail {

// The operator type of a graph node, the name the planner's rules compare.
inline std::string nodeTypeName(const GraphDocument& doc, uint32_t node) {
    return doc.graph.nodeOperatorConst(node).typeName();
}

} // namespace velloran::gpu::detail
