#pragma once

#include "operators/IncrementalOperator.h"
#include "operators/clump/ClumpMemory.h"

#include <cstdint>

namespace velloran {

class OperatorRegistry;

// "Clump": gathers strands into locks. Centres are picked among the strands by blue noise
// (per tube and per feather row where those apply) or come from the "centers" input; every
// strand joins one clump within its parts and region and is pulled toward that clump's
// 32-point axis, with round locks, ribbons, volume, copied shapes and repulsion, and the
// clump's number is written to a channel. Remembers its last two plans and its last clumping,
// which lets incremental runs redo only the changed strands and their clumps.
class ClumpOp : public IncrementalOperator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    // Takes another Clump's memory and plans when this node has none yet.
    void adoptState(const Operator& previous) override;
    // Follows the value the graph kept in place of the returned one.
    void afterAffect(std::shared_ptr<const StrandSet> own,
                     std::shared_ptr<const StrandSet> blended) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::string role() const override;

    // What the node keeps between evaluations.
    const ClumpState& state() const { return state_; }
    // How many centre plans this node has made rather than found in its cache.
    uint64_t plansMade() const { return state_.plansMade.load(); }

protected:
    bool run(EvalContext& context, const std::vector<PortValue>& inputs,
             const IncrementalInput* record, PortValue& output,
             StrandChanges* outputChanges) override;

private:
    ClumpState state_;
};

void registerClumpOperator(OperatorRegistry& registry);

} // namespace velloran
