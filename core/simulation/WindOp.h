#pragma once

#include "operators/IncrementalOperator.h"

#include <memory>
#include <mutex>

namespace velloran {

class OperatorRegistry;
class StrandSet;

// "Wind": strands bend along a gusty wind that drifts through space and time, with a flutter
// growing toward the tips; no cache. Remembers the time of its last result for the GPU preview.
class WindOp : public IncrementalOperator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    void afterAffect(std::shared_ptr<const StrandSet> own,
                     std::shared_ptr<const StrandSet> blended) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    // The time (and, looping, the frame rate): 0 while the strength is a plain 0.
    uint64_t contextHash(const EvalContext& context) const override;
    std::string role() const override;

    // The time and frame rate of the remembered result, when `strands` is that result (or it
    // with only the preview channel dropped). fps may be null.
    bool cachedState(const std::shared_ptr<const StrandSet>& strands, double& seconds,
                     double* fps) const;

protected:
    bool run(EvalContext& context, const std::vector<PortValue>& inputs,
             const IncrementalInput* record, PortValue& output,
             StrandChanges* outputChanges) override;

private:
    void remember(const std::shared_ptr<const StrandSet>& result, const EvalContext& context);

    mutable std::mutex mutex_;
    std::weak_ptr<const StrandSet> lastResult_;
    double lastSeconds_ = 0.0;
    double lastFps_ = 24.0;
};

// WindOp::cachedState for a Wind node; false for any other operator.
bool windCachedState(const Operator& op, const std::shared_ptr<const StrandSet>& strands,
                     double& seconds, double* fps);

void registerWindOperator(OperatorRegistry& registry);

} // namespace velloran
