#pragma once

#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;

// "Group": writes the per-strand channel "name" (1 in the group, 0 out, between on soft edges)
// from the roots (or tips) inside a sphere or a box, a value passing a threshold, or the
// strands nearest the guides of hierarchy groups, combined with a group of that name made
// before. Changes nothing else.
class GroupOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    // Throws GraphError for a bad name, an unknown "by" and unusable guide groups.
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    // The group's channel, extended rather than replaced unless "combine" is "replace".
    std::vector<ChannelUse> channelsWritten() const override;
    std::string role() const override;
};

void registerGroupOperator(OperatorRegistry& registry);

} // namespace velloran
