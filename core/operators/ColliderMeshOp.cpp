/*
 * Fetches a named mesh from the graph inputs and hands it on refined by subdivision. The name
 * parameter makes the input key, which is used alike to read the mesh, to report what the node
 * reads and to write the status note. Evaluation and note take their level from the same helper,
 * so the note describes the mesh that is handed on.
 */
#include "operators/ColliderMeshOp.h"

#include "graph/EvalContext.h"
#include "graph/OperatorRegistry.h"
#include "mesh/ScalpMesh.h"
#include "mesh/SubdivisionPlan.h"
#include "mesh/subdivideScalp.h"
#include "operators/subdivisionNote.h"
#include "operators/subdivisionParamSpec.h"

namespace velloran {

namespace {

// The levels the collider is refined by: "subdivision", else the mesh's render level. A mesh
// without triangles is never refined.
int refinementLevels(const ParamSet& params, const ScalpMesh& mesh) {
    // Checked first, so that such a mesh gets level 0 whatever the parameter says.
    if (mesh.triangles().empty())
        return 0;
    return parseSubdivisionLevel(params.getString("subdivision", ""), mesh.subdivisionLevels());
}

} // namespace

std::string ColliderMeshOp::typeName() const { return "ColliderMesh"; }

std::vector<Port> ColliderMeshOp::inputs() const { return {}; }

Port ColliderMeshOp::output() const { return Port{"mesh", PortType::Mesh}; }

// A name of "body" gives "mesh:body". A mesh published under any other key is not found, and the
// node then outputs a null mesh.
std::string ColliderMeshOp::inputKey() const { return "mesh:" + params().getString("name", ""); }

PortValue ColliderMeshOp::evaluate(EvalContext& context, const std::vector<PortValue>&) {
    std::shared_ptr<const ScalpMesh> mesh = sharedInput<ScalpMesh>(context.input(inputKey()));
    // The value still holds a mesh pointer, a null one, so a missing collider is no error here;
    // Collide leaves such a port out.
    if (!mesh)
        return PortValue{mesh};
    // Worked out in its own statement because the mesh is moved from in the next one, and
    // arguments of one call have no fixed order.
    const int levels = refinementLevels(params(), *mesh);
    return PortValue{subdivideScalp(std::move(mesh), levels)};
}

std::vector<ParamSpec> ColliderMeshOp::paramSpecs() const {
    return {
        ParamSpec("name", std::string("collider"),
                  "The collider mesh's name, as registered with the groom (Maya: Attribute Editor "
                  "> Colliders, or velloran.add_collider)"),
        subdivisionParamSpec("collider"),
        ParamSpec("friction", -1.0,
                  "How much simulated hair resting on this mesh is kept from sliding, 0-1, in a "
                  "Simulate node it feeds (-1: the Simulate node's friction)")
            .range(-1.0, 1.0)
            .notAnimatable(),
    };
}

// Follows the name parameter: renaming the collider changes which input the node reports.
std::vector<std::string> ColliderMeshOp::graphInputsRead() const { return {inputKey()}; }

std::string ColliderMeshOp::statusNote(const EvalContext& context) const {
    const std::shared_ptr<const ScalpMesh> mesh = sharedInput<ScalpMesh>(context.input(inputKey()));
    if (!mesh)
        return {};
    const std::string subdivision = params().getString("subdivision", "");
    const int levels = refinementLevels(params(), *mesh);
    if (levels <= 0)
        return subdivisionNote(subdivision, nullptr, mesh.get());
    // The plan is asked for at the level evaluate() uses, so its triangle and cage face counts are
    // those of the refined mesh.
    const std::shared_ptr<const SubdivisionPlan> plan = SubdivisionPlan::of(*mesh, levels);
    return refinementNote(subdivision, levels, plan->triangles.size(), plan->cageFaceCount,
                          mesh.get());
}

std::string ColliderMeshOp::role() const { return "source"; }

void registerColliderMeshOperator(OperatorRegistry& registry) {
    registry.add("ColliderMesh",
                 OperatorInfo{"source",
                              "Another mesh (a body, a collar) for Collide to keep strands out of.",
                              "body collar obstacle mesh",
                              {}},
                 [] { return std::make_unique<ColliderMeshOp>(); });
}

} // namespace velloran
