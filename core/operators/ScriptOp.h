#pragma once

#include "expression/Script.h"
#include "graph/NodeDefinition.h"
#include "operators/IncrementalOperator.h"

#include <memory>
#include <mutex>
#include <string>

namespace velloran {

class OperatorRegistry;

// "Script": runs a user's script over the strands coming in. The whole node is its "definition"
// text, a script node file, parsed and compiled once per distinct text. A node that cannot run
// warns and hands its first input on; a run that fails stops the evaluation with a GraphError.
// Incremental runs redo only the strands that changed upstream.
class ScriptOp : public IncrementalOperator {
public:
    // What one "definition" text gave: immutable, shared with the evaluations that hold it.
    struct Definition {
        NodeDefinition node;
        std::string label;
        // Null when the script reads the time, the frame or a map: then it is compiled at every
        // evaluation, in that evaluation's expression context.
        std::shared_ptr<const Script> compiled;
    };

    std::string typeName() const override;
    // The definition's inputs; one "strands" input without a definition.
    std::vector<Port> inputs() const override;
    std::vector<ParamSpec> paramSpecs() const override;
    // The definition's params.
    std::vector<ParamSpec> extraParamSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    // The time and maps the script reads.
    uint64_t contextHash(const EvalContext& context) const override;
    // The "channel." entries of the writes list, and colorR, colorG, colorB for "color".
    std::vector<ChannelUse> channelsWritten() const override;
    std::string role() const override;

    // The definition of the node's current text, or null when it gives none. Safe from several
    // threads; the text is parsed and compiled once.
    std::shared_ptr<const Definition> definition() const;
    // Why the current text gives no definition ("no definition" before any text was read).
    std::string definitionError() const;
    // The label found in the current text, else "Script".
    std::string label() const;

protected:
    bool run(EvalContext& context, const std::vector<PortValue>& inputs,
             const IncrementalInput* record, PortValue& output,
             StrandChanges* outputChanges) override;

private:
    mutable std::mutex cacheMutex_;
    mutable std::string cachedText_;
    mutable std::shared_ptr<const Definition> cachedDefinition_;
    mutable std::string definitionErrorText_;
    mutable std::string cachedLabel_;
};

void registerScriptOperator(OperatorRegistry& registry);

} // namespace velloran
