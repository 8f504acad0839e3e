/*
 * Writes one named per-strand channel into a copy of the incoming strand set. The run checks the
 * name and the value first, then lets beginIncrementalRewrite decide how much of an earlier output
 * can be kept. From that follow three ways to fill the channel: through its default for a
 * constant, by sampling all strands, or by sampling the changed ones over the earlier channel. The
 * remaining functions describe the node to the graph and register it.
 */
#include "operators/AttributeOp.h"

#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "operators/StrandRewrite.h"
#include "operators/beginIncrementalRewrite.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

namespace velloran {

std::string AttributeOp::typeName() const { return "Attribute"; }

std::vector<Port> AttributeOp::inputs() const { return {Port{"strands", PortType::Strands}}; }

// Throws GraphError for an empty name. An incremental run returns false when the earlier output
// cannot supply the channel.
bool AttributeOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                      const IncrementalInput* record, PortValue& output,
                      StrandChanges* outputChanges) {
    const std::shared_ptr<const StrandSet> strands = requireStrands(inputs, 0, "Attribute");
    const std::string name = params().getString("name", {});
    if (name.empty())
        throw GraphError("Attribute: channel name is empty");
    ScalarField value(params(), "value", context.scalp(), nullptr);
    value.validate(*strands);
    const RewriteStart start =
        beginIncrementalRewrite(record, *strands, value.isStrandLocal(), output, outputChanges);
    // A record it cannot start from is run in full, every strand changed.
    if (start.ends() && start.step != RewriteStart::Step::unmatched)
        return start.result();
    // Set for a partial run, where it carries the changed strands, the previous output and the
    // changes to report.
    const std::optional<StrandRewrite>& rewrite = start.rewrite;

    auto out = std::make_shared<StrandSet>(*strands);
    if (!value.mapped) {
        // A constant fills the channel through its default alone.
        out->addStrandChannel(name, value.atStrand(*strands, 0));
    } else if (!rewrite) {
        // Each index is written by one iteration alone, so the threads need no lock.
        std::vector<float>& channel = out->addStrandChannel(name, 0.0f);
        parallelFor(
            0, strands->strandCount(),
            [&](std::size_t s) { channel[s] = value.atStrand(*strands, s); }, 256);
    } else {
        // Samples are indexed by position in the changed list, not by strand: with changed = {4,
        // 9}, sampled[1] is the value of strand 9 and ends up in channel[9].
        const std::vector<uint32_t>& changed = rewrite->strands->strands;
        std::vector<float> sampled(changed.size());
        parallelFor(
            0, changed.size(),
            [&](std::size_t k) { sampled[k] = value.atStrand(*strands, changed[k]); }, 128);
        // Brings in the values of the unchanged strands, which are not sampled again. Without that
        // channel they would be unknown, so the run gives up.
        std::vector<float>* channel = out->copyStrandChannelFrom(name, *rewrite->previous);
        if (!channel)
            return false;
        for (std::size_t k = 0; k < changed.size(); ++k)
            (*channel)[changed[k]] = sampled[k];
    }
    // Applies to a constant value as well, whose branch above does not look at the rewrite.
    if (rewrite)
        *outputChanges = *rewrite->changes;
    output = strandsValue(std::move(out));
    return true;
}

std::vector<ParamSpec> AttributeOp::paramSpecs() const {
    return {
        ParamSpec("name", std::string("attr"),
                  "The attribute's name: the per-strand channel this node writes (an attribute "
                  "map, an expression, a renderer reads it by name; a name made upstream is "
                  "overwritten)")
            .writesChannel(),
        ParamSpec("value", 1.0,
                  "The value per strand (mappable: a number, a map, or an expression such as "
                  "fit(rand, 0.2, 0.8) for a random value per strand)")
            .softRange(0.0, 1.0),
    };
}

// The scalp is declared because run hands it to the value's field.
std::vector<std::string> AttributeOp::graphInputsRead() const { return {"scalp"}; }

std::string AttributeOp::role() const { return "utility"; }

void registerAttributeOperator(OperatorRegistry& registry) {
    // The key must stay equal to what typeName() returns.
    registry.add("Attribute",
                 OperatorInfo{"utility",
                              "Writes a per-strand channel for later nodes or the shader: a "
                              "number, a map or an expression.",
                              "channel primvar data",
                              {}},
                 [] { return std::make_unique<AttributeOp>(); });
}

} // namespace velloran
