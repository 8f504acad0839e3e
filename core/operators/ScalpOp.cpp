/*
 * Puts one scalp mesh from the graph inputs on the node's output, chosen by the "input" param. The
 * output and the status note both go through resolveScalp, so the note describes the same mesh
 * that is handed on. The node has no input ports, so the keys it declares as graph inputs must
 * stay the same two that resolveScalp looks up.
 */
#include "operators/ScalpOp.h"

#include "graph/EvalContext.h"
#include "graph/OperatorRegistry.h"
#include "mesh/ScalpMesh.h"
#include "operators/subdivisionNote.h"
#include "operators/subdivisionParamSpec.h"

namespace velloran {

namespace {

constexpr const char* kOwnScalp = "scalp";
constexpr const char* kPiecePrefix = "scalp:";

} // namespace

std::string ScalpOp::typeName() const { return "Scalp"; }

std::vector<Port> ScalpOp::inputs() const { return {}; }

Port ScalpOp::output() const { return Port{"scalp", PortType::Mesh}; }

std::shared_ptr<const ScalpMesh> ScalpOp::resolveScalp(const EvalContext& context) const {
    const std::string name = params().getString("input", "");
    // The prefixed key is tried first, so a named piece wins over a graph input with the same bare
    // name: "left" looks up "scalp:left", then "left".
    if (auto piece = sharedInput<ScalpMesh>(context.input(kPiecePrefix + name)))
        return piece;
    return sharedInput<ScalpMesh>(context.input(name));
}

PortValue ScalpOp::evaluate(EvalContext& context, const std::vector<PortValue>&) {
    return PortValue{resolveScalp(context)};
}

std::vector<ParamSpec> ScalpOp::paramSpecs() const {
    return {
        ParamSpec("input", std::string(kOwnScalp),
                  "Which of the groom's scalps: scalp (its own mesh) or the name of another scalp "
                  "of the groom (Maya: Attribute Editor > Scalps), so a Scatter fed this node "
                  "grows hair on that mesh alone"),
        subdivisionParamSpec("scalp"),
    };
}

// Both keys are declared whichever one holds the mesh, because a mesh appearing under the prefixed
// key would replace one found under the bare name.
std::vector<std::string> ScalpOp::graphInputsRead() const {
    const std::string name = params().getString("input", "");
    return {name, kPiecePrefix + name};
}

bool ScalpOp::reevaluatesOnCacheHit() const { return true; }

std::string ScalpOp::statusNote(const EvalContext& context) const {
    const std::string name = params().getString("input", "");
    const std::string subdivision = params().getString("subdivision", "");
    const std::shared_ptr<const ScalpMesh> scalp = resolveScalp(context);
    // A missing own scalp leaves the note empty; a lookup that fails for another name is reported
    // with that name.
    if (!scalp)
        return name == kOwnScalp
                   ? std::string()
                   : "No scalp named '" + name + "' on this groom: nothing to grow on";
    // An unrefined scalp at its render level needs no word.
    if (scalp->refinedLevel() <= 0 && subdivision == "matchRender")
        return {};
    return subdivisionNote(subdivision, scalp.get(), scalp.get());
}

std::string ScalpOp::role() const { return "source"; }

void registerScalpOperator(OperatorRegistry& registry) {
    registry.add(
        "Scalp",
        OperatorInfo{"source", "The mesh the hair grows on.", "mesh skin body surface", {}},
        [] { return std::make_unique<ScalpOp>(); });
}

} // namespace velloran
