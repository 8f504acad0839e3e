/*
 * Hands its input strands straight through and declares the settings for a mesh made from them. No
 * geometry is built here: evaluate never looks at the parameters, so the strands it returns do not
 * depend on style, density or any other setting.
 */
#include "operators/StrandMeshOp.h"

#include "graph/OperatorRegistry.h"
#include "graph/detail/specFields.h"
#include "operators/requireStrands.h"

namespace velloran {

std::string StrandMeshOp::typeName() const { return "StrandMesh"; }

std::vector<Port> StrandMeshOp::inputs() const { return {Port{"strands", PortType::Strands}}; }

PortValue StrandMeshOp::evaluate(EvalContext&, const std::vector<PortValue>& inputs) {
    // The set is passed on by shared pointer, and index 0 is the single port that inputs()
    // declares.
    return strandsValue(requireStrands(inputs, 0, "StrandMesh"));
}

// widthScale is the only setting not marked notAnimatable. The size of a mesh grows with sides,
// strands and points: by the rule of about 4 vertices per point at 4 sides, 20000 strands of 10
// points give about 800000 vertices.
std::vector<ParamSpec> StrandMeshOp::paramSpecs() const {
    return {
        detail::withChoices(ParamSpec("style", std::string("tube"),
                                      "tube: a closed tube round each strand (sides around, a "
                                      "fan at the tip); ribbon: a flat strip lying along the "
                                      "scalp")
                                .notAnimatable(),
                            {"tube", "ribbon"}),
        ParamSpec("sides", 4LL, "A tube's sides")
            .range(3, 64)
            .softRange(3, 12)
            .showWhen("style", {"tube"})
            .notAnimatable(),
        ParamSpec("widthScale", 1.0, "Times each point's width (the strand's diameter)")
            .range(0.0001, 1000)
            .softRange(0.1, 10),
        detail::withUnit(ParamSpec("density", 1.0,
                                   "The share of the strands evaluated for the mesh (as the "
                                   "preview density thins them: a subset of a higher density's)")
                             .range(0.0001, 1)
                             .notAnimatable(),
                         "fraction"),
        ParamSpec("maxStrands", 20000LL,
                  "At most this many strands make the mesh (by ID, as density picks them; 0: "
                  "all). Tube meshes are heavy: 4 sides make about 4 vertices per strand point")
            .range(0, 100000000)
            .softRange(0, 100000)
            .notAnimatable(),
        ParamSpec("strandUVs", false,
                  "A second UV set (strandUVs) laying every strand out in its own cell of a grid, "
                  "for baking per strand")
            .notAnimatable(),
    };
}

std::string StrandMeshOp::role() const { return "convert"; }

void registerStrandMeshOperator(OperatorRegistry& registry) {
    // The key and the category repeat what typeName() and role() return, so a change to one needs
    // the same change in the other.
    registry.add("StrandMesh",
                 OperatorInfo{"convert",
                              "The strands it is handed as a polygon mesh (tubes or ribbons) "
                              "that follows the animation: Maya's groom outStrandMesh, for "
                              "Alembic or a renderer without curves.",
                              "polygon tubes ribbons geometry",
                              {}},
                 [] { return std::make_unique<StrandMeshOp>(); });
}

} // namespace velloran
