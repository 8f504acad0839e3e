#pragma once

#include "graph/Operator.h"

namespace velloran {

// A node type whose full and incremental evaluations are one routine, run without a record or
// with one, so that the two paths cannot drift apart.
class IncrementalOperator : public Operator {
public:
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) final;
    bool evaluateIncremental(EvalContext& context, const std::vector<PortValue>& inputs,
                             IncrementalInput& record, PortValue& output,
                             StrandChanges& outputChanges) final;

protected:
    // Without a record (record and outputChanges null) evaluates in full and returns true; with
    // one, returns false when the graph must evaluate in full instead. Throws GraphError.
    virtual bool run(EvalContext& context, const std::vector<PortValue>& inputs,
                     const IncrementalInput* record, PortValue& output,
                     StrandChanges* outputChanges) = 0;
};

} // namespace velloran
