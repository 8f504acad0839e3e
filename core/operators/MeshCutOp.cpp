/*
 * Shortens strands where they cross a mesh, each strand on its own, which is what lets an
 * incremental run redo some and leave the rest. run serves both kinds of evaluation, with a null
 * record for a full one. beginIncrementalRewrite settles which strands to redo or ends the run
 * early, and reshapeStrands then passes strand indices to cutStrandAtMesh, which edits the output
 * in place.
 */
#include "operators/MeshCutOp.h"

#include "graph/EvalContext.h"
#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "graph/detail/specFields.h"
#include "mesh/ScalpMesh.h"
#include "operators/StrandRewrite.h"
#include "operators/beginIncrementalRewrite.h"
#include "operators/copyStrandPoints.h"
#include "operators/cutStrandAtMesh.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <optional>

namespace velloran {

std::string MeshCutOp::typeName() const { return "MeshCut"; }

std::vector<Port> MeshCutOp::inputs() const {
    return {Port{"strands", PortType::Curves}, Port{"mesh", PortType::Mesh, true}};
}

Port MeshCutOp::output() const { return Port{"out", PortType::Curves}; }

bool MeshCutOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                    const IncrementalInput* record, PortValue& output,
                    StrandChanges* outputChanges) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "MeshCut");
    const auto mesh = inputs.size() > 1 ? sharedInput<ScalpMesh>(inputs[1]) : nullptr;
    if (!mesh || mesh->triangles().empty() || input->strandCount() == 0) {
        // An incremental run declines here, so that the pass-through and its warning come from a
        // full run. A connected mesh without triangles, or an empty input, passes through without
        // a warning.
        if (record)
            return false;
        if (!mesh)
            context.warn("no mesh: connect a mesh (a ColliderMesh) to cut by; the strands pass "
                         "through");
        output = strandsValue(input);
        return true;
    }
    // Text other than "inside" counts as outside.
    const bool inside = params().getString("keep", "outside") == "inside";
    const auto offset = static_cast<float>(params().getNumber("offset", 0.0));

    // The cut of an unchanged strand still depends on the mesh, so the strand list is enough only
    // while the mesh is the same. The size test comes first because the record may hold fewer than
    // two inputs.
    const bool meshKept = record && record->inputChanges.size() >= 2 && inputUnchanged(*record, 1);
    const RewriteStart start =
        beginIncrementalRewrite(record, *input, meshKept, output, outputChanges);
    // output and outputChanges were handed to the start above, so when it ends the run nothing is
    // left to fill in here.
    if (start.ends())
        return start.result();

    auto out = start.writableOutput(*input, PointWrites::reshaped);
    // The callback changes strand i of out and only reads the mesh, side and offset it captures by
    // reference.
    reshapeStrands(start.rewrite, *out, *input, outputChanges,
                   [&](std::size_t i) { cutStrandAtMesh(*out, i, *mesh, inside, offset); });
    output = strandsValue(std::move(out));
    return true;
}

std::vector<ParamSpec> MeshCutOp::paramSpecs() const {
    return {
        detail::withChoices(
            ParamSpec("keep", std::string("outside"),
                      "outside: the mesh is an obstacle, strands are cut where they first go "
                      "into it; inside: the mesh is a hull (a haircut's shape), strands are cut "
                      "where they first come out of it. A strand rooted on the side cut away is "
                      "cut to nothing (with nothing on the mesh input the strands pass through)"),
            {"outside", "inside"}),
        detail::withUnit(
            ParamSpec("offset", 0.0, "Cut this much shorter than the crossing, along the strand")
                .min(0.0)
                .softRange(0.0, 1.0),
            "length"),
    };
}

std::string MeshCutOp::role() const { return "shape"; }

void registerMeshCutOperator(OperatorRegistry& registry) {
    registry.add("MeshCut",
                 OperatorInfo{"collide",
                              "Cuts strands where they cross a mesh: an obstacle, or a haircut's "
                              "hull.",
                              "cut hull obstacle trim",
                              {}},
                 [] { return std::make_unique<MeshCutOp>(); });
}

} // namespace velloran
