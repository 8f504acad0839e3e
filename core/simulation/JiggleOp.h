#pragma once

#include "operators/IncrementalOperator.h"
#include "simulation/scalpMotionLag.h"

#include <memory>
#include <mutex>

namespace velloran {

class OperatorRegistry;
class StrandSet;

// "Jiggle": strands lag behind the scalp's motion, overshoot and settle, from the scalp's
// earlier frames in the "scalpHistory" graph input; no simulation cache. Without a history the
// strands pass through. Remembers its last result and what it came from for the GPU preview.
class JiggleOp : public IncrementalOperator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    void afterAffect(std::shared_ptr<const StrandSet> own,
                     std::shared_ptr<const StrandSet> blended) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::string statusNote(const EvalContext& context) const override;
    std::string role() const override;

    // The state the remembered result came from, when `strands` is that result (or it with
    // only the preview channel dropped).
    bool cachedState(const std::shared_ptr<const StrandSet>& strands, JiggleState& out) const;

protected:
    bool run(EvalContext& context, const std::vector<PortValue>& inputs,
             const IncrementalInput* record, PortValue& output,
             StrandChanges* outputChanges) override;

private:
    mutable std::mutex mutex_;
    std::weak_ptr<const StrandSet> lastResult_;
    JiggleState lastState_;
};

// JiggleOp::cachedState for a Jiggle node; false for any other operator.
bool jiggleCachedState(const Operator& op, const std::shared_ptr<const StrandSet>& strands,
                       JiggleState& out);

void registerJiggleOperator(OperatorRegistry& registry);

} // namespace velloran
