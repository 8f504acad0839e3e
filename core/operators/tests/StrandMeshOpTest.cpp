/*
 * Checks the StrandMesh operator as the graph sees it: its registry entry, its ports and its full
 * parameter table. It also checks that evaluating it returns the input strands untouched, while
 * the mesh settings are read separately from its parameters through readStrandMeshSettings. The
 * last test pins the error for a missing input.
 */
#include "graph/GraphError.h"
#include "graph/OperatorRegistry.h"
#include "graph/StrandMesh.h"
#include "operatorFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(StrandMeshOp, IsRegisteredWithItsSettings) {
    const OperatorInfo* info = OperatorRegistry::instance().find("StrandMesh");
    // Stops the test here on a missing entry, because the lines below dereference the pointer.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->category, "convert");
    EXPECT_EQ(info->description,
              "The strands it is handed as a polygon mesh (tubes or ribbons) that follows the "
              "animation: Maya's groom outStrandMesh, for Alembic or a renderer without curves.");
    EXPECT_EQ(info->keywords, "polygon tubes ribbons geometry");
    EXPECT_EQ(info->label, "");
    EXPECT_FALSE(info->hidden);
    const auto op = optest::makeOperator("StrandMesh");
    EXPECT_EQ(op->role(), "convert");
    EXPECT_FALSE(op->takesAffect());
    EXPECT_TRUE(op->graphInputsRead().empty());
    EXPECT_TRUE(op->channelsWritten().empty());
    // Has to hold before inputs()[0] is read, hence an assertion that ends the test.
    ASSERT_EQ(op->inputs().size(), 1u);
    EXPECT_EQ(op->inputs()[0].name, "strands");
    EXPECT_EQ(op->inputs()[0].type, PortType::Strands);
    EXPECT_EQ(op->output().name, "out");
    // Fields a row leaves out keep the defaults of the spec type, so a row states only what
    // differs: widthScale, for one, does not mention animatable, while the other five rows turn it
    // off. The sides row is shown only while style is tube. The maxStrands text gives a way to
    // gauge cost: at 4 sides, 20000 strands of 10 points make about 800,000 vertices.
    optest::expectParamSpecs(
        "StrandMesh",
        {{.name = "style",
          .defaultValue = std::string("tube"),
          .description = "tube: a closed tube round each strand (sides around, a fan at the "
                         "tip); ribbon: a flat strip lying along the scalp",
          .animatable = false,
          .choices = {"tube", "ribbon"}},
         {.name = "sides",
          .defaultValue = 4LL,
          .description = "A tube's sides",
          .hardMin = 3.0,
          .hardMax = 64.0,
          .softMin = 3.0,
          .softMax = 12.0,
          .animatable = false,
          .showRule = {"style", {"tube"}}},
         {.name = "widthScale",
          .defaultValue = 1.0,
          .description = "Times each point's width (the strand's diameter)",
          .hardMin = 0.0001,
          .hardMax = 1000.0,
          .softMin = 0.1,
          .softMax = 10.0},
         {.name = "density",
          .defaultValue = 1.0,
          .description = "The share of the strands evaluated for the mesh (as the preview "
                         "density thins them: a subset of a higher density's)",
          .unit = "fraction",
          .hardMin = 0.0001,
          .hardMax = 1.0,
          .animatable = false},
         {.name = "maxStrands",
          .defaultValue = 20000LL,
          .description = "At most this many strands make the mesh (by ID, as density picks "
                         "them; 0: all). Tube meshes are heavy: 4 sides make about 4 vertices "
                         "per strand point",
          .hardMin = 0.0,
          .hardMax = 100000000.0,
          .softMin = 0.0,
          .softMax = 100000.0,
          .animatable = false},
         {.name = "strandUVs",
          .defaultValue = false,
          .description = "A second UV set (strandUVs) laying every strand out in its own cell "
                         "of a grid, for baking per strand",
          .animatable = false}});
}

TEST(StrandMeshOp, PassesItsInputThrough) {
    const auto input = optest::wavyStrands(3, 4);
    auto op = optest::makeOperator("StrandMesh", {{"style", std::string("ribbon")}});
    // Compares pointers, so the operator must hand on the same set, not an equal copy.
    EXPECT_EQ(optest::evaluateOn(*op, input), input);
    // The setting is a number: ribbon is the second of the two choices, counted from 0, so it
    // reads as 1.
    EXPECT_EQ(readStrandMeshSettings(op->params()).style, 1);
}

TEST(StrandMeshOp, NeedsStrands) {
    auto op = optest::makeOperator("StrandMesh");
    EvalContext context;
    try {
        // Passes no inputs at all, so the operator has to check the size of the list before it
        // looks at the first entry.
        op->evaluate(context, {});
        // Reached only when evaluate returns normally; without it a missing error would pass
        // unnoticed.
        FAIL() << "no error";
    } catch (const GraphError& e) {
        EXPECT_STREQ(e.what(), "StrandMesh: strands input not connected");
    }
}

} // namespace
} // namespace velloran
