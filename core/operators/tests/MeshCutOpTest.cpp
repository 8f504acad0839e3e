/*
 * Runs the MeshCut operator on straight strands that cross a box and checks its registration, its
 * full runs and its incremental runs. Full runs are held against cutStrandAtMesh applied strand by
 * strand to a copy of the input, or must return the input itself when there is nothing to cut or
 * to cut by. Incremental runs reuse a previous output together with change records for strands and
 * mesh, and are held against a full run on the moved strands. Inputs are passed by position,
 * strands first and mesh second.
 */
#include "graph/EvalContext.h"
#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "meshCutFixtures.h"
#include "operatorFixtures.h"
#include "operators/cutStrandAtMesh.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(MeshCutOp, RegistersWithItsEntryPortsAndParameterTable) {
    const OperatorInfo* info = OperatorRegistry::instance().find("MeshCut");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->category, "collide");
    EXPECT_EQ(info->description,
              "Cuts strands where they cross a mesh: an obstacle, or a haircut's hull.");
    EXPECT_EQ(info->keywords, "cut hull obstacle trim");
    EXPECT_EQ(info->label, "");
    const auto op = optest::makeOperator("MeshCut");
    EXPECT_EQ(op->role(), "shape");
    EXPECT_EQ(op->latestVersion(), 1);
    EXPECT_TRUE(op->graphInputsRead().empty());
    EXPECT_TRUE(op->channelsWritten().empty());
    const std::vector<Port> inputs = op->inputs();
    // Stops here on a wrong count, since the lines below index both ports.
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].name, "strands");
    EXPECT_EQ(inputs[0].type, PortType::Curves);
    EXPECT_FALSE(inputs[0].optional);
    EXPECT_EQ(inputs[1].name, "mesh");
    EXPECT_EQ(inputs[1].type, PortType::Mesh);
    // An unconnected mesh is allowed and leads to a pass-through with a warning, while unconnected
    // strands throw.
    EXPECT_TRUE(inputs[1].optional);
    EXPECT_EQ(op->output().name, "out");
    EXPECT_EQ(op->output().type, PortType::Curves);
    optest::expectParamSpecs(
        "MeshCut",
        {{.name = "keep",
          .defaultValue = std::string("outside"),
          .description = "outside: the mesh is an obstacle, strands are cut where they first go "
                         "into it; inside: the mesh is a hull (a haircut's shape), strands are "
                         "cut where they first come out of it. A strand rooted on the side cut "
                         "away is cut to nothing (with nothing on the mesh input the strands pass "
                         "through)",
          .choices = {"outside", "inside"}},
         {.name = "offset",
          .defaultValue = 0.0,
          .description = "Cut this much shorter than the crossing, along the strand",
          .unit = "length",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 1.0}});
}

// Strands through the box [-1, 1]^3: the first, third and fourth cross it from outside, the
// second is rooted inside.
std::shared_ptr<const StrandSet> boxStrands() {
    // With the box faces at x = -1 and x = 1, the first strand enters between its points at -1.4
    // and -0.6, the third between -1.5 and -0.5, and the fourth within its single segment. The
    // second starts at 0 and leaves between 0.7 and 1.4.
    return std::make_shared<const StrandSet>(meshcut::strandsAlongX({{-3.0f, -2.2f, -1.4f, -0.6f},
                                                                     {0.0f, 0.7f, 1.4f},
                                                                     {-2.0f, -1.5f, -0.5f, 0.5f},
                                                                     {-4.0f, 0.0f}}));
}

// Takes the mesh as a PortValue rather than a pointer, so that a test can also hand in an empty
// port.
PortValue cut(Operator& op, EvalContext& context, std::shared_ptr<const StrandSet> strands,
              PortValue mesh) {
    return op.evaluate(context, {PortValue{std::move(strands)}, std::move(mesh)});
}

TEST(MeshCutOp, CutsEveryStrandAsItsHelperDoesByTheKeepChoice) {
    const auto box = meshcut::box(1.0f);
    const auto input = boxStrands();
    // "Inside" with a capital is there to show that the choice is compared exactly: it does not
    // match "inside" and so cuts like "outside".
    for (const std::string keep : {"outside", "inside", "Inside"}) {
        const auto op = optest::makeOperator("MeshCut");
        op->params().set("keep", keep);
        op->params().set("offset", 0.25);
        EvalContext context;
        const auto out = sharedInput<StrandSet>(cut(*op, context, input, PortValue{box}));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->ids.get(), input->ids.get()) << keep << ": arrays but the points shared";
        // The reference starts as a copy of the input and is cut by the helper with the same
        // offset. It checks that the operator visits all strands and hands its parameters on
        // correctly, not the geometry of the cut itself.
        StrandSet expected = *input;
        for (uint64_t i = 0; i < expected.strandCount(); ++i)
            cutStrandAtMesh(expected, i, *box, keep == "inside", 0.25f);
        // The cut moves points and keeps their number, so index 2 is still the tip of strand 1.
        // For "inside" that tip lies at 1 - 0.25 = 0.75; otherwise the strand collapses onto its
        // root at 0.
        for (uint64_t i = 0; i < expected.strandCount(); ++i)
            EXPECT_TRUE(optest::samePoints(*out, expected, i)) << keep << ", strand " << i;
        // Any other text than "inside" keeps the outside: the rooted-inside strand collapses,
        // where inside it ends the offset short of its exit at x = 1.
        EXPECT_NEAR(out->strandPoints(1)[2].x, keep == "inside" ? 0.75f : 0.0f, 1e-6f) << keep;
    }
}

TEST(MeshCutOp, PassesTheStrandsThroughWithoutAMeshToCutBy) {
    const std::string warning =
        "no mesh: connect a mesh (a ColliderMesh) to cut by; the strands pass through";
    const auto input = boxStrands();
    const auto empty = std::make_shared<const StrandSet>();
    // Two points and no triangles: a mesh that is connected but has no surface to cross. The
    // strands pass through as with an empty port, but without the warning.
    const auto noTriangles = std::make_shared<const ScalpMesh>(
        std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}}, std::vector<ScalpMesh::Triangle>{});
    struct Case {
        std::string what;
        std::shared_ptr<const StrandSet> strands;
        PortValue mesh;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"nothing on the mesh input", input, PortValue{}, {warning}},
        {"a mesh without triangles", input, PortValue{noTriangles}, {}},
        {"no strands", empty, PortValue{meshcut::box(1.0f)}, {}},
    };
    for (const Case& c : cases) {
        const auto op = optest::makeOperator("MeshCut");
        EvalContext context;
        // Collects the messages of this context, so it has to exist before the operator runs.
        const MessageScope scope(context);
        // Runs twice on the same operator and context: the strands must come back as the same
        // object both times, and the warning must still be recorded once, not twice.
        for (int run = 0; run < 2; ++run)
            EXPECT_EQ(sharedInput<StrandSet>(cut(*op, context, c.strands, c.mesh)), c.strands)
                << c.what;
        EXPECT_EQ(scope.messages(), c.messages) << c.what;
    }
    const auto op = optest::makeOperator("MeshCut");
    EXPECT_EQ(optest::thrownMessage([&] {
                  EvalContext context;
                  op->evaluate(context, {PortValue{}, PortValue{meshcut::box(1.0f)}});
              }),
              "MeshCut: strands input not connected");
}

// Keeps one operator, context and box for a sequence of runs, so that the strands and the change
// records are what differs between a previous output and the run that builds on it.
struct IncrementalCut {
    std::shared_ptr<const ScalpMesh> box = meshcut::box(1.0f);
    std::unique_ptr<Operator> op = optest::makeOperator("MeshCut");
    EvalContext context;

    std::shared_ptr<const StrandSet> full(std::shared_ptr<const StrandSet> strands) {
        return sharedInput<StrandSet>(cut(*op, context, std::move(strands), PortValue{box}));
    }

    // Calls evaluateIncremental with a record filled by hand. The change records follow the port
    // order, strands then mesh, and a null one means that the changes are unknown.
    optest::IncrementalRun run(std::shared_ptr<const StrandSet> strands,
                               std::shared_ptr<const StrandSet> previous,
                               std::shared_ptr<const StrandChanges> changes,
                               std::shared_ptr<const StrandChanges> meshChanges,
                               bool ownsPrevious) {
        IncrementalInput record;
        record.previous = PortValue{std::move(previous)};
        record.inputChanges = {std::move(changes), std::move(meshChanges)};
        record.ownsPrevious = ownsPrevious;
        PortValue output;
        optest::IncrementalRun result;
        result.handled =
            op->evaluateIncremental(context, {PortValue{std::move(strands)}, PortValue{box}},
                                    record, output, result.changes);
        result.output = sharedInput<StrandSet>(output);
        return result;
    }
};

TEST(MeshCutOp, RecutsTheListedStrandsAloneWhileTheMeshStaysTheSame) {
    IncrementalCut f;
    const auto before = boxStrands();
    const auto previous = f.full(before);
    // Strands 0 and 3 moved; the list repeats one and is unsorted.
    const auto moved = optest::movedStrands(*before, {3, 0}, {0.0f, 0.0f, 0.1f});
    // A full cut of the moved strands is the reference, so strands 1 and 2, which are not in the
    // list, are checked along with the recut ones.
    const auto expected = f.full(moved);
    for (const bool owns : {false, true}) {
        // For the owned run the operator gets a separate copy, because previous is needed again
        // below, both as an input and for the identity check.
        const auto held = owns ? std::make_shared<const StrandSet>(*previous) : previous;
        const auto run = f.run(moved, held, optest::listed({3, 0, 3}), optest::listed({}), owns);
        ASSERT_TRUE(run.handled) << owns;
        for (uint64_t i = 0; i < moved->strandCount(); ++i)
            EXPECT_TRUE(optest::samePoints(*run.output, *expected, i)) << owns << ", " << i;
        // The change list is handed on as it came, with its order and its repeated 3.
        EXPECT_EQ(run.changes.strands, (std::vector<uint32_t>{3, 0, 3})) << owns;
    }

    const auto unchanged = f.run(before, previous, optest::listed({}), optest::listed({}), false);
    ASSERT_TRUE(unchanged.handled);
    // With both lists empty the previous output is returned as the same object.
    EXPECT_EQ(unchanged.output, previous);
    EXPECT_TRUE(unchanged.changes.nothingChanged());

    struct Decline {
        std::string what;
        std::shared_ptr<const StrandChanges> changes;
        std::shared_ptr<const StrandChanges> meshChanges;
    };
    // The old cuts hold only while the mesh is known to be the same, so a listed mesh change and a
    // null record are both declined. A default StrandChanges stands for all strands changed, which
    // leaves nothing to reuse.
    const Decline declines[] = {
        {"the mesh changed", optest::listed({0}), optest::listed({1})},
        {"the mesh's changes unknown", optest::listed({0}), nullptr},
        {"every strand changed", std::make_shared<const StrandChanges>(), optest::listed({})},
    };
    for (const Decline& d : declines)
        EXPECT_FALSE(f.run(moved, previous, d.changes, d.meshChanges, false).handled) << d.what;
}

} // namespace
} // namespace velloran
