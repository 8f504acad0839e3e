#pragma once

#include "graph/Operator.h"
#include "operators/CompoundDefinition.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velloran {

class OperatorRegistry;

// "Compound": a subgraph run as one node. Its "definition" text (parsed once per distinct text)
// holds the inner graph, the declared inputs and the inner params it exposes; the input values
// are published to the inner graph as "__input:" + name, which inner Input nodes read back, and
// "repeat" passes feed each pass's result back as the first Strands or Curves input. The inner
// graph keeps its result cache across evaluations and, through adoptState, across rebuilds.
// A library definition that cannot be built warns and hands its first input on.
//
// Two locks, never held together: `mutex_` guards the parse state; the definition's own mutex
// guards the inner graph for a whole evaluation, hash, spec query or walk.
class CompoundOp : public Operator {
public:
    using Definition = CompoundDefinition;

    std::string typeName() const override;
    // The declared inputs; without a definition those of a failed library definition, else
    // none.
    std::vector<Port> inputs() const override;
    // The inner output node's port; without a definition "out" of the first fallback input's
    // type (Strands when there is none).
    Port output() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    // Takes over the inner cache and the held inputs of the compound that held the node before.
    void adoptState(const Operator& previous) override;
    std::vector<ParamSpec> paramSpecs() const override;
    // One spec per exposed inner param whose name the inner node knows.
    std::vector<ParamSpec> extraParamSpecs() const override;
    // The named inputs the inner graph reads from outside.
    std::vector<std::string> graphInputsRead() const override;
    // Folds of the inner nodes' state hashes and of their context and mapped-input hashes.
    uint64_t stateHash() const override;
    uint64_t contextHash(const EvalContext& context) const override;
    bool forEachInnerActive(const std::string& prefix, const UpstreamVisitor& visit) const override;
    std::string role() const override;

    // The definition of the current text, or null when it gives none. Safe from several threads.
    // Throws only when a failed library definition's inputs cannot be read either (once: the
    // text then counts as read).
    std::shared_ptr<Definition> definition() const;
    // Why the current text gives no definition: "no definition" when nothing said otherwise.
    std::string definitionError() const;

private:
    using InnerFold = std::function<uint64_t(uint64_t, const Operator&)>;

    // step folded over the inner operators in id order from seed, under the definition's mutex
    // after the exposed values and inner names are applied; 0 without a definition.
    uint64_t foldInnerNodes(uint64_t seed, const InnerFold& step) const;
    // Under the definition's mutex: the compound's values of exposed params written into the
    // inner nodes, and the inner operators named after the compound.
    void applyExposedParams(Definition& definition) const;
    void nameInnerNodes(Definition& definition) const;

    mutable std::mutex mutex_;
    mutable std::string definitionText_;
    mutable std::shared_ptr<Definition> definition_;
    mutable std::string definitionErrorText_;
    mutable std::string libraryId_;
    mutable std::vector<Port> fallbackInputs_;
};

void registerCompoundOperator(OperatorRegistry& registry);

} // namespace velloran
