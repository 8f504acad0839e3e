#pragma once

#include "graph/PortValue.h"

#include <vector>

namespace velloran {

class ClumpState;
class ParamSet;
struct EvalContext;
struct IncrementalInput;
struct StrandChanges;

// One evaluation of a Clump node with these parameters and this state: in full without a
// record (always true), or incrementally with one (false when the graph must evaluate in full;
// then neither the state nor the previous output was touched). Throws GraphError.
bool evaluateClump(const ParamSet& params, ClumpState& state, EvalContext& context,
                   const std::vector<PortValue>& inputs, const IncrementalInput* record,
                   PortValue& output, StrandChanges* outputChanges);

} // namespace velloran
