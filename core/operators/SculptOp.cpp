/*
 * Applies the brush edits stored for this node to the guides coming in. The edits arrive as a
 * graph input under a key built from the node's name, and evaluate and graphInputsRead must build
 * that key the same way. When there is nothing to apply, the incoming guides are handed on as the
 * same shared object.
 */
#include "operators/SculptOp.h"

#include "graph/EvalContext.h"
#include "graph/OperatorRegistry.h"
#include "guides/GuideSet.h"
#include "guides/SculptEdits.h"
#include "guides/applySculptEdits.h"
#include "mesh/ScalpMesh.h"

namespace velloran {

std::string SculptOp::typeName() const { return "Sculpt"; }

std::vector<Port> SculptOp::inputs() const {
    return {Port{"guides", PortType::Guides}, Port{"scalp", PortType::Mesh, true}};
}

Port SculptOp::output() const { return Port{"guides", PortType::Guides}; }

PortValue SculptOp::evaluate(EvalContext& context, const std::vector<PortValue>& inputs) {
    const auto guides = inputs.empty() ? nullptr : sharedInput<GuideSet>(inputs[0]);
    // Without guides the output is still a guide-set value, only a null one.
    if (!guides)
        return PortValue{std::shared_ptr<const GuideSet>()};
    const auto edits = sharedInput<SculptEdits>(context.input(sculptKey(name)));
    const auto strength = static_cast<float>(params().getNumber("strength", 0.0));
    // Missing edits, an empty edit list and a strength of exactly 0 all skip the work. Strengths
    // above 1 go through unclamped here.
    if (!edits || edits->guides.empty() || strength == 0.0f)
        return PortValue{guides};
    // The scalp port is optional, so applySculptEdits can be given a null mesh.
    const auto scalp = inputs.size() > 1 ? sharedInput<ScalpMesh>(inputs[1]) : nullptr;
    return PortValue{applySculptEdits(guides, *edits, strength, scalp.get())};
}

std::vector<ParamSpec> SculptOp::paramSpecs() const {
    return {ParamSpec("strength", 1.0,
                      "How much of the sculpted edits applies: 0 the guides as fed, 1 as brushed, "
                      "past 1 more (every bend and length change that share of it)")
                .min(0.0)
                .softRange(0.0, 1.5)};
}

std::vector<std::string> SculptOp::graphInputsRead() const { return {sculptKey(name)}; }

std::string SculptOp::role() const { return "shape"; }

void registerSculptOperator(OperatorRegistry& registry) {
    registry.add("Sculpt",
                 OperatorInfo{"shape",
                              "Brush the guides the graph made (ToGuides): the strokes are kept in "
                              "the node and follow the guides when what feeds it changes.",
                              "brush correctives strokes edit guides",
                              {}},
                 [] { return std::make_unique<SculptOp>(); });
}

} // namespace velloran
