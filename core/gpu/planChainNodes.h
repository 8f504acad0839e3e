#pragma once

#include "gpu/DragValues.h"
#include "gpu/LookChain.h"
#include "gpu/LookNode.h"

#include <string>
#include <vector>

namespace velloran {
struct GraphDocument;
}

namespace velloran::gpu {

// One planned node per step with the dragged or stored values its kernels read. False with the
// reason at the first node the GPU cannot run with its params; `nodes` is then untouched.
bool planChainNodes(const GraphDocument& doc, const LookChain& chain, const DragValues& values,
                    std::vector<LookNode>& nodes, std::string& reason);

} // namespace velloran::gpu
