/*
 * Routes both evaluation entry points into one virtual run(): the full one passes null for the
 * record and the changes, the incremental one passes the addresses of both and hands back run()'s
 * answer.
 */
#include "operators/IncrementalOperator.h"

namespace velloran {

PortValue IncrementalOperator::evaluate(EvalContext& context,
                                        const std::vector<PortValue>& inputs) {
    PortValue output;
    run(context, inputs, nullptr, output, nullptr);
    return output;
}

bool IncrementalOperator::evaluateIncremental(EvalContext& context,
                                              const std::vector<PortValue>& inputs,
                                              IncrementalInput& record, PortValue& output,
                                              StrandChanges& outputChanges) {
    return run(context, inputs, &record, output, &outputChanges);
}

} // namespace velloran
