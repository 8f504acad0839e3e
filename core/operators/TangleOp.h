#pragma once

#include "graph/Operator.h"
#include "operators/TangleState.h"

#include <memory>
#include <mutex>

namespace velloran {

class OperatorRegistry;

// "Tangle": a random share of the strands each stick to a partner whose root is near their own
// (within their clump and region), pulled toward it over a span; mutual pairs meet halfway,
// and pulled strands get their segment lengths back. Keeps its last pairing for the GPU
// preview.
class TangleOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    void afterAffect(std::shared_ptr<const StrandSet> own,
                     std::shared_ptr<const StrandSet> blended) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::string role() const override;

    // Stores the pairing made for these strands (null forgets it).
    void setCachedState(std::shared_ptr<const StrandSet> strands,
                        std::shared_ptr<const TangleState> state);
    // The pairing of the last result when `strands` are that result (or it without
    // "_preview"); null otherwise.
    std::shared_ptr<const TangleState>
    cachedState(const std::shared_ptr<const StrandSet>& strands) const;

private:
    // Guards the two below: the evaluation writes them while the planner reads.
    mutable std::mutex cacheMutex_;
    std::weak_ptr<const StrandSet> cacheKey_;
    std::shared_ptr<const TangleState> cachedState_;
};

// False when op is no Tangle node or has not produced `strands`; else its pairing in `out`.
bool tangleCachedState(const Operator& op, const std::shared_ptr<const StrandSet>& strands,
                       std::shared_ptr<const TangleState>& out);

void registerTangleOperator(OperatorRegistry& registry);

} // namespace velloran
