#pragma once

#include "graph/PortValue.h"
#include "graph/StrandChanges.h"

#include <vector>

namespace velloran {

class Operator;
struct EvalContext;

namespace detail {

// Copies of a node's previous outputs that an operator editing them in place cannot alter:
// strand sets get private points and widths, everything else is shared.
std::vector<PortValue> snapshotOutputs(const std::vector<PortValue>& previous);

// Runs a fresh operator like `op` (or `op` itself when its type is not registered) in full on
// the inputs and checks each incremental output against it and against the changes reported
// relative to the snapshot. Throws GraphError "<type> evaluated incrementally: ..." at the
// first disagreement.
void verifyIncrementalRun(Operator& op, EvalContext& context, const std::vector<PortValue>& inputs,
                          const std::vector<PortValue>& outputs,
                          const std::vector<PortValue>& snapshot,
                          const std::vector<StrandChanges>& changes);

} // namespace detail
} // namespace velloran
