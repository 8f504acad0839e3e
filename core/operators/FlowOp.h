#pragma once

#include "operators/IncrementalOperator.h"

#include <memory>
#include <mutex>

namespace velloran {

class FlowField;
class OperatorRegistry;
class ScalpMesh;

// What the last evaluation of a Flow node laid its strands on, for the GPU preview.
struct FlowState {
    // Null when it found no flow arrows and laid strands along their own direction.
    std::shared_ptr<const FlowField> flow;
    // Null without a scalp, or once that scalp is gone.
    std::shared_ptr<const ScalpMesh> scalp;
};

// "Flow": lays strands (short hair) over the scalp along the flow arrows painted on it, each
// segment keeping its length and rising off the skin by a lift that falls toward the tip.
// Remembers the flow and scalp of its last result for the GPU preview.
class FlowOp : public IncrementalOperator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    void afterAffect(std::shared_ptr<const StrandSet> own,
                     std::shared_ptr<const StrandSet> blended) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::string role() const override;

    // The state of the last result when `strands` are that result (or it without "_preview").
    bool cachedState(const std::shared_ptr<const StrandSet>& strands, FlowState& out) const;

protected:
    bool run(EvalContext& context, const std::vector<PortValue>& inputs,
             const IncrementalInput* record, PortValue& output,
             StrandChanges* outputChanges) override;

private:
    // Guards the four below: the evaluation writes them while the planner reads.
    mutable std::mutex cacheMutex_;
    std::weak_ptr<const StrandSet> cacheKey_;
    std::shared_ptr<const FlowField> cachedFlow_;
    // Weak, so that a later scalp at the same address never matches a stale state.
    std::weak_ptr<const ScalpMesh> cachedScalp_;
    bool cacheValid_ = false;
};

// False when op is no Flow node or has not produced `strands`; else its state in `out`.
bool flowCachedState(const Operator& op, const std::shared_ptr<const StrandSet>& strands,
                     FlowState& out);

void registerFlowOperator(OperatorRegistry& registry);

} // namespace velloran
