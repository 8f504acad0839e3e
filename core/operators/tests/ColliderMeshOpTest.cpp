/*
 * Checks the ColliderMesh node from outside: its parameter table, the named input it reads, and
 * the mesh and status note it gives for a published collider. A mesh reaches the node through
 * GraphInputs, under "mesh:" plus the value of the node's name parameter, not through an input
 * port. The refinement test runs a table in which each row builds its own inputs, context and
 * operator, so no row can see a result left by another.
 */
#include "operators/ColliderMeshOp.h"

#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "mesh/ScalpMesh.h"
#include "operatorFixtures.h"
#include "scalpFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::makeOperator;

TEST(ColliderMeshOp, DeclaresItsParameterTable) {
    optest::expectParamSpecs(
        "ColliderMesh",
        {{.name = "name",
          .defaultValue = std::string("collider"),
          .description = "The collider mesh's name, as registered with the groom (Maya: Attribute "
                         "Editor > Colliders, or velloran.add_collider)"},
         optest::subdivisionRow("collider"),
         {.name = "friction",
          .defaultValue = -1.0,
          .description = "How much simulated hair resting on this mesh is kept from sliding, 0-1, "
                         "in a Simulate node it feeds (-1: the Simulate node's friction)",
          .hardMin = -1.0,
          .hardMax = 1.0,
          .animatable = false}});
    const auto op = makeOperator("ColliderMesh");
    op->params().set("name", std::string("body"));
    EXPECT_EQ(op->graphInputsRead(), (std::vector<std::string>{"mesh:body"}));
    // 2.0 lies above hardMax, and the read gives 1.0: a caller of getNumber gets the limited
    // value.
    op->params().set("friction", 2.0);
    EXPECT_EQ(op->params().getNumber("friction", 0.0), 1.0);
}

TEST(ColliderMeshOp, RefinesTheColliderAndNotesIt) {
    auto atTwo = std::make_shared<ScalpMesh>(*optest::quadGrid(4, 5, "arnold"));
    atTwo->setSubdivision(2, "arnold");
    const std::shared_ptr<const ScalpMesh> renderTwo = atTwo;
    const auto renderZero = optest::quadGrid(4, 5, "groom file");
    const auto unnamed = optest::quadGrid(4, 5, "");
    struct Case {
        const char* what;
        std::shared_ptr<const ScalpMesh> mesh;
        std::string subdivision;
        int levels; // -1: the published mesh itself
        std::string note;
    };
    // Levels 9 and 7 both end at 3, whatever the mesh's own level. Text that is no level, "12" or
    // "", falls back to the mesh's level (2 and 0 here), but the note then leaves out the "match
    // render" part.
    const Case cases[] = {
        {"render level 2", renderTwo, "matchRender", 2,
         "Catmull-Clark x2: 640 triangles from 20 faces (match render: arnold)"},
        {"off", renderTwo, "off", -1, ""},
        {"asked for 9", renderTwo, "9", 3, "Catmull-Clark x3: 2560 triangles from 20 faces"},
        {"asked for 7", renderZero, "7", 3, "Catmull-Clark x3: 2560 triangles from 20 faces"},
        {"12 is no level", renderTwo, "12", 2, "Catmull-Clark x2: 640 triangles from 20 faces"},
        {"empty is no level", renderZero, "", -1, ""},
        {"render level 0", renderZero, "matchRender", -1,
         "Subdivision off (match render: groom file)"},
        {"render level 0, no source", unnamed, "matchRender", -1, "Subdivision off (match render)"},
        {"nothing published", nullptr, "matchRender", -1, ""},
    };
    for (const Case& c : cases) {
        GraphInputs inputs;
        if (c.mesh)
            inputs.set("mesh:collider", PortValue{c.mesh}, 1);
        EvalContext context;
        context.inputs = &inputs;
        const auto op = makeOperator("ColliderMesh");
        op->params().set("subdivision", c.subdivision);
        const auto out = sharedInput<ScalpMesh>(op->evaluate(context, {}));
        if (c.levels < 0) {
            // Compares pointers: without refinement the node must hand on the very mesh that was
            // published, not a copy, and null when nothing was.
            EXPECT_EQ(out, c.mesh) << c.what;
        } else {
            ASSERT_TRUE(out) << c.what;
            EXPECT_EQ(out->refinedLevel(), c.levels) << c.what;
            // A level splits each quad into four. The 20 quads start as 40 triangles, so level 2
            // gives 40 << 4 = 640 and level 3 gives 40 << 6 = 2560.
            EXPECT_EQ(out->triangles().size(), 40u << (2 * c.levels)) << c.what;
        }
        EXPECT_EQ(op->statusNote(context), c.note) << c.what;
    }
}

} // namespace
} // namespace velloran
