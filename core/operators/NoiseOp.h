#pragma once

#include "operators/IncrementalOperator.h"

#include <memory>
#include <mutex>

namespace velloran {

class NoiseField;
class OperatorRegistry;
class StrandSet;
struct StrandNoise;

// "Noise": displaces every point but the root by fractal gradient noise, on a share of the
// strands, smooth or kinky, along each strand or in world space. Only points change; every
// other array stays shared with the input. Incremental runs redo the changed strands alone.
// Viewport runs keep the sampled field, so that a run whose strands and noise settings did not
// change only scales it.
class NoiseOp : public IncrementalOperator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::string role() const override;
    // Takes another Noise's field when this one keeps none yet.
    void adoptState(const Operator& previous) override;

    // The field the last viewport run kept; null when none.
    std::shared_ptr<const NoiseField> keptField() const;

protected:
    bool run(EvalContext& context, const std::vector<PortValue>& inputs,
             const IncrementalInput* record, PortValue& output,
             StrandChanges* outputChanges) override;

private:
    // The kept field when it fits the input and noise, else a newly sampled one, then kept;
    // null when a field of the input's size would not fit beside the graph's results.
    std::shared_ptr<const NoiseField> fieldFor(const StrandSet& input, const StrandNoise& noise);

    mutable std::mutex mutex_;
    std::shared_ptr<const NoiseField> field_;
};

void registerNoiseOperator(OperatorRegistry& registry);

} // namespace velloran
