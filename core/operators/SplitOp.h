#pragma once

#include "graph/Operator.h"
#include "operators/SplitPlan.h"

#include <array>
#include <memory>
#include <mutex>

namespace velloran {

class OperatorRegistry;
class StrandSet;
struct SplitRouting;

// "Split": sends each strand to one of four outputs, a to d, by share (drawn from its id and
// the seed) or by a per-strand select value, so that one set can carry several designs.
// Remembers where it sent each input strand, so that an incremental run re-routes only the
// changed strands and hands change lists on to the outputs.
class SplitOp : public Operator {
public:
    // What the last evaluation produced; only ever replaced as a whole.
    struct Memory {
        // Weak, so the memory never keeps an output alive.
        std::array<std::weak_ptr<const StrandSet>, splitOutputCount> outputs;
        // Null until the first evaluation.
        std::shared_ptr<const SplitRouting> routing;
    };

    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    std::vector<Port> outputs() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<PortValue> evaluateAll(EvalContext& context,
                                       const std::vector<PortValue>& inputs) override;
    bool evaluateIncrementalAll(EvalContext& context, const std::vector<PortValue>& inputs,
                                IncrementalInput& record, std::vector<PortValue>& outputs,
                                std::vector<StrandChanges>& outputChanges) override;
    // Takes another Split's memory when this one holds none yet.
    void adoptState(const Operator& previous) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::string role() const override;

    // A copy of the memory, taken under its lock.
    Memory memory() const;

private:
    void remember(const std::vector<PortValue>& outputs,
                  std::shared_ptr<const SplitRouting> routing);

    mutable std::mutex mutex_;
    Memory memory_;
};

void registerSplitOperator(OperatorRegistry& registry);

} // namespace velloran
