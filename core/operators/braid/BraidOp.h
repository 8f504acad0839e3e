#pragma once

#include "operators/IncrementalOperator.h"

namespace velloran {

class OperatorRegistry;

// "Braid": weaves strands into braids (three-strand, fishtail, rope or cornrow) along the
// guides on "braids", or without them along strands it picks about "region" apart. In region
// mode strands rooted near a braid's root travel its whole path (ponytail braids); in feed mode
// they are picked up all along it (cornrows, French braids). Writes each strand's braid number
// to "braidId" (-1 for none, kept for strands it leaves loose) and 1 to "braidFlat" for
// cornrows. Holds no state; in region mode with unchanged braids an incremental run re-places
// the changed strands alone.
class BraidOp : public IncrementalOperator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::vector<ChannelUse> channelsWritten() const override;
    std::string role() const override;

protected:
    bool run(EvalContext& context, const std::vector<PortValue>& inputs,
             const IncrementalInput* record, PortValue& output,
             StrandChanges* outputChanges) override;
};

void registerBraidOperator(OperatorRegistry& registry);

} // namespace velloran
