#pragma once

#include "operators/IncrementalOperator.h"

#include <memory>

namespace velloran {

class OperatorRegistry;
class Texture;

// "FeatherColor": a pattern in each feather's flat space (bars, chevrons, spots, a fringe, an
// eye or a painted image), a down colour for the down zone's barbs and a per-point iridescence.
// Incremental runs recolour the changed strands alone.
class FeatherColorOp : public IncrementalOperator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    uint64_t stateHash() const override;
    std::vector<ChannelUse> channelsWritten() const override;
    std::string role() const override;

    // The image the parameter ("texture" or "textureRight") names, or null when it is empty.
    // Throws GraphError "FeatherColor: <param>: <the texture's error>".
    std::shared_ptr<const Texture> loadPatternTexture(const std::string& param) const;

protected:
    bool run(EvalContext& context, const std::vector<PortValue>& inputs,
             const IncrementalInput* record, PortValue& output,
             StrandChanges* outputChanges) override;
};

void registerFeatherColorOperator(OperatorRegistry& registry);

} // namespace velloran
