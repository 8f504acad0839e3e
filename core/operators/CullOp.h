#pragma once

#include "graph/Operator.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace velloran {

class OperatorRegistry;
class StrandSet;

// "Cull": keeps a share of the strands, "keep" (mappable), each strand's fate drawn from its id
// and the seed alone, so raising the share only adds strands. Remembers which input strands
// its last thinned output kept, so that an incremental run rewrites just the changed kept
// strands at their output positions.
class CullOp : public Operator {
public:
    // What the last evaluation that dropped strands produced; only ever replaced as a whole.
    struct Memory {
        // Weak, so the memory never keeps an output alive.
        std::weak_ptr<const StrandSet> output;
        // Input index of each output strand, ascending; null until a strand was dropped.
        std::shared_ptr<const std::vector<uint32_t>> kept;
    };

    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    bool evaluateIncremental(EvalContext& context, const std::vector<PortValue>& inputs,
                             IncrementalInput& record, PortValue& output,
                             StrandChanges& outputChanges) override;
    // Takes another Cull's memory when this one holds none yet.
    void adoptState(const Operator& previous) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::string role() const override;

    // A copy of the memory, taken under its lock.
    Memory memory() const;

private:
    void remember(Memory memory);

    mutable std::mutex mutex_;
    Memory memory_;
};

void registerCullOperator(OperatorRegistry& registry);

} // namespace velloran
