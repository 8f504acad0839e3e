#pragma once

#include "graph/Operator.h"

#include <memory>
#include <mutex>

namespace velloran {

class OperatorRegistry;
class StrandSet;
struct BlendNeighborsState;

// "BlendNeighbors": pulls each strand toward the mean shape of its nearest neighbours by root,
// within its region and never across a part. The neighbour lists are kept for the GPU
// preview, keyed by the strands the node finally output.
class BlendNeighborsOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    void afterAffect(std::shared_ptr<const StrandSet> own,
                     std::shared_ptr<const StrandSet> blended) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::string role() const override;

    // Keeps the state for these strands; both may be null, which clears it.
    void storeState(const std::shared_ptr<const StrandSet>& strands,
                    std::shared_ptr<const BlendNeighborsState> state);

private:
    friend bool blendNeighborsCachedState(const Operator& op,
                                          const std::shared_ptr<const StrandSet>& strands,
                                          std::shared_ptr<const BlendNeighborsState>& state);

    mutable std::mutex mutex_;
    std::weak_ptr<const StrandSet> stateKey_;
    std::shared_ptr<const BlendNeighborsState> state_;
};

// For the GPU preview: true, with the neighbour lists, when op is a BlendNeighbors node whose
// last result (or its affect blend) is exactly these strands.
bool blendNeighborsCachedState(const Operator& op, const std::shared_ptr<const StrandSet>& strands,
                               std::shared_ptr<const BlendNeighborsState>& state);

void registerBlendNeighborsOperator(OperatorRegistry& registry);

} // namespace velloran
