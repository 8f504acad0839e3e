/*
 * Checks that the Scalp operator hands on the mesh published under its input name, and that
 * statusNote explains the outcome. The mesh comes from the context's GraphInputs and not from an
 * input port, so each case publishes its meshes, evaluates, and then asks for the note with the
 * same context.
 */
#include "operators/ScalpOp.h"

#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "mesh/ScalpMesh.h"
#include "mesh/subdivideScalp.h"
#include "operatorFixtures.h"
#include "scalpFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::makeOperator;

TEST(ScalpOp, DeclaresItsParameterTable) {
    optest::expectParamSpecs(
        "Scalp", {{.name = "input",
                   .defaultValue = std::string("scalp"),
                   .description = "Which of the groom's scalps: scalp (its own mesh) or the name "
                                  "of another scalp of the groom (Maya: Attribute Editor > "
                                  "Scalps), so a Scatter fed this node grows hair on that mesh "
                                  "alone"},
                  optest::subdivisionRow("scalp")});
    const auto op = makeOperator("Scalp");
    EXPECT_TRUE(op->reevaluatesOnCacheHit());
    op->params().set("input", std::string());
    // Two names are reported as read: the input as it stands and the same text behind "scalp:",
    // the prefix under which a piece is published.
    EXPECT_EQ(op->graphInputsRead(), (std::vector<std::string>{"", "scalp:"}));
}

TEST(ScalpOp, FindsTheNamedScalpAndNotesItsRefinement) {
    const auto own = optest::quadGrid(2, 2);
    const auto piece = optest::quadGrid(3, 1);
    // Each Catmull-Clark level splits a quad into four: 1600 faces become 25600 after two levels,
    // and two triangles per quad make the 51200 in the notes.
    const auto refined = subdivideScalp(optest::quadGrid(40, 40, "groom file"), 2);
    struct Case {
        const char* what;
        std::string input;
        std::string subdivision;
        std::vector<std::pair<std::string, std::shared_ptr<const ScalpMesh>>> published;
        std::shared_ptr<const ScalpMesh> expected;
        std::string note;
    };
    // A missing name gets a note when some scalp is published, but none when the groom has no
    // scalp at all. An unrefined mesh gets no note either.
    const Case cases[] = {
        {"no scalp", "scalp", "matchRender", {}, nullptr, ""},
        {"no piece of that name",
         "head",
         "matchRender",
         {{"scalp", own}},
         nullptr,
         "No scalp named 'head' on this groom: nothing to grow on"},
        {"the piece wins over a bare input",
         "head",
         "matchRender",
         {{"head", own}, {"scalp:head", piece}},
         piece,
         ""},
        {"a bare input", "head", "matchRender", {{"head", own}}, own, ""},
        {"unrefined, off", "scalp", "off", {{"scalp", own}}, own, ""},
        {"refined twice",
         "scalp",
         "matchRender",
         {{"scalp", refined}},
         refined,
         "Catmull-Clark x2: 51200 triangles from 1600 faces (match render: groom file)"},
        {"refined twice, asked by level",
         "scalp",
         "2",
         {{"scalp", refined}},
         refined,
         "Catmull-Clark x2: 51200 triangles from 1600 faces"},
    };
    for (const Case& c : cases) {
        GraphInputs inputs;
        for (const auto& [name, mesh] : c.published)
            inputs.set(name, PortValue{mesh}, 1);
        EvalContext context;
        context.inputs = &inputs;
        const auto op = makeOperator("Scalp");
        op->params().set("input", c.input);
        op->params().set("subdivision", c.subdivision);
        const PortValue out = op->evaluate(context, {});
        // The output holds a mesh pointer even when nothing was found; it is then null, which is a
        // different thing from an empty PortValue.
        ASSERT_TRUE(std::holds_alternative<std::shared_ptr<const ScalpMesh>>(out)) << c.what;
        // This compares pointers, so a copy of the right mesh would fail.
        EXPECT_EQ(sharedInput<ScalpMesh>(out), c.expected) << c.what;
        EXPECT_EQ(op->statusNote(context), c.note) << c.what;
    }
}

} // namespace
} // namespace velloran
