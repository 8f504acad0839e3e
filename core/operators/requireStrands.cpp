/*
 * Turns a node's loosely typed inputs into a strand set that is never null, so operators can use
 * the result without checking it.
 */
#include "operators/requireStrands.h"

#include "graph/GraphError.h"

namespace velloran {

std::shared_ptr<const StrandSet> requireStrands(const std::vector<PortValue>& inputs,
                                                std::size_t index,
                                                const std::string& operatorName) {
    // The range check must come first, as a node may be evaluated with fewer inputs than the index
    // asks for; a short list then fails like an empty input.
    std::shared_ptr<const StrandSet> strands =
        index < inputs.size() ? sharedInput<StrandSet>(inputs[index]) : nullptr;
    if (strands)
        return strands;
    if (index == 0)
        throw GraphError(operatorName + ": strands input not connected");
    throw GraphError(operatorName + ": input " + std::to_string(index) + " is not connected");
}

std::shared_ptr<const StrandSet> requireMainStrands(const std::vector<PortValue>& inputs,
                                                    const std::string& operatorName) {
    return requireStrands(inputs, 0, operatorName);
}

PortValue strandsValue(std::shared_ptr<const StrandSet> strands) {
    return PortValue{std::move(strands)};
}

} // namespace velloran
