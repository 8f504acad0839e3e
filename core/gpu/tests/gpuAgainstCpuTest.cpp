/*
 * Compares Length, Width and Blend, alone and chained, with the CPU nodes on the OpenGL engine.
 * The first test plans its chain by hand so that it can look into the plan and at the upload
 * counter between runs. The other two collect ChainCase lists and hand them to expectChainAsCpu,
 * which plans, runs and compares each case in its points modes. A case is pushed first and
 * adjusted through cases.back(), so an adjustment has to come before the next push.
 */
#include "gpuAgainstCpu.h"
#include "testEngine.h"

#include "../../operators/tests/operatorFixtures.h"
#include "gpu/FieldProgram.h"
#include "gpu/LookKind.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

namespace velloran::gpu {
namespace {

using gputest::NodeText;
using test::ChainCase;
using test::chainCase;
using test::GpuAgainstCpu;
using json = nlohmann::json;

// The param value that makes a node evaluate an expression instead of taking a constant.
json expression(const std::string& text) { return {{"expression", text}}; }

// Uneven keys, cubic between them.
const json profile = {{"keys", {{0.0, 1.0}, {0.4, 0.35}, {1.0, 0.8}}}};

// Lists the node kinds in plan order, so one comparison covers both which nodes were planned and
// their sequence.
std::vector<uint32_t> kindsOf(const LookPlan& plan) {
    std::vector<uint32_t> kinds;
    for (const LookNode& node : plan.nodes)
        kinds.push_back(node.kind);
    return kinds;
}

TEST_F(GpuAgainstCpu, LengthWidthAndBlendWithAMappedAffectAndAFieldProgramRunAsTheCpu) {
    // A Width on a Blend's branches leaves the Blend to the CPU, so the Blend comes after it.
    ChainCase c = chainCase(
        "length -> width -> blend",
        {{"length",
          "Length",
          {{"fraction", 0.5},
           {"trimMin", 0.3},
           {"trimMax", 0.1},
           {"seed", 5},
           {"affect", expression("clamp(index * 3 - 1, 0, 1)")}}},
         {"width",
          "Width",
          {{"width", expression("0.004 + 0.01 * length / longest")}, {"randomness", 0.3}}},
         {"trim", "Length", {{"keep", 0.8}}},
         {"blend", "Blend", {{"mix", 0.6}, {"profile", profile}}}},
        {{"length", {{"keep", 0.7}}}});
    // The Blend takes the trimmed strands on its first input through the chain and the Width's
    // strands on b, so it mixes the strands from before and after the second Length.
    c.links = {{"width", "blend", "b"}};
    test::PlannedChain chain(c);
    ASSERT_TRUE(chain.planned()) << chain.reason();
    const LookPlan& plan = chain.run().plan;
    const uint32_t length = kindNumber(LookKind::Length);
    // Kind numbers carry no node names, so the second Length, called trim in the graph, appears
    // simply as length again.
    EXPECT_EQ(kindsOf(plan), (std::vector<uint32_t>{length, kindNumber(LookKind::Width), length,
                                                    kindNumber(LookKind::Blend)}));
    EXPECT_TRUE(plan.nodes[0].affectUsed);
    // One entry for each of the four planned nodes. It is an ASSERT because the lines below index
    // into the list.
    ASSERT_EQ(plan.mapped.fields.size(), 4u);
    EXPECT_EQ(plan.mapped.fields[0].slots[2].mode, 1u) << "the affect, strand by strand";
    // The width expression divides by `longest`, so its program has to report that it reads the
    // longest strand.
    const std::shared_ptr<const FieldProgram>& program = plan.mapped.fields[1].slots[0].program;
    ASSERT_NE(program, nullptr) << "the width reads the strands the run trims";
    EXPECT_TRUE(program->readsLongest);

    for (const bool pointsMode : {true, false}) {
        const std::string label = pointsMode ? "per point" : "per strand";
        ASSERT_NO_THROW(chain.runOn(*engine, pointsMode)) << label;
        chain.expectTargetsAsCpu(*engine, label);
    }
    // Repeats the loop's last run, which was per strand, so nothing has changed since. Swapping
    // the loop's two modes would make this run a different one, and the zero upload would no
    // longer be the claim under test.
    ASSERT_NO_THROW(chain.runOn(*engine, false));
    EXPECT_EQ(engine->uploadedMegabytes, 0.0) << "a second identical run sends nothing";
    chain.expectTargetsAsCpu(*engine, "the second identical run");

    // An engine that has not run yet has to send its inputs, which shows that the zero above comes
    // from reuse and not from a counter that stays at zero.
    auto other = test::makeTestEngine();
    ASSERT_NO_THROW(chain.runOn(*other, false));
    EXPECT_GT(other->uploadedMegabytes, 0.0) << "a first run sends its inputs";
}

TEST_F(GpuAgainstCpu, SingleNodesRunAsTheCpuNodes) {
    std::vector<ChainCase> cases;
    cases.push_back(chainCase("length trimming a share, keep mapped per strand",
                              {{"length",
                                "Length",
                                {{"keep", expression("0.4 + 0.8 * index")},
                                 {"fraction", 0.5},
                                 {"trimMin", 0.2},
                                 {"seed", 7}}}},
                              {{"length", {{"trimMax", 0.6}}}}));
    // The expression depends on strand length: the longest strand keeps 1 - 0.5 = 0.5, and one
    // half as long keeps 0.75.
    cases.push_back(
        chainCase("length by a field program on the uploaded strands",
                  {{"length", "Length", {{"keep", expression("1 - 0.5 * length / longest")}}}},
                  {{"length", {{"fraction", 1.0}}}}));
    cases.push_back(
        chainCase("width by arc length with randomness",
                  {{"width", "Width", {{"randomness", 0.5}, {"profile", profile}, {"seed", 3}}}},
                  {{"width", {{"width", 0.02}}}}));
    // A Width leaves the points alone, so they have to come back bit for bit. The same holds for
    // the other Width cases marked exact.
    cases.back().exactPoints = true;
    cases.push_back(chainCase("width mapped per point",
                              {{"width", "Width", {{"width", expression("0.01 + 0.02 * t")}}}},
                              {{"width", {{"randomness", 0.25}}}}));
    cases.back().exactPoints = true;
    cases.push_back(
        chainCase("blend from a trimmed branch toward the start",
                  {{"length", "Length"}, {"blend", "Blend", {{"mix", 0.7}, {"profile", profile}}}},
                  {{"length", {{"keep", 0.6}}}}));
    // Input b is the untouched start, so the Blend mixes trimmed strands with the strands they
    // were cut from.
    cases.back().links = {{"start", "blend", "b"}};
    cases.push_back(
        chainCase("blend mapped per strand",
                  {{"length", "Length"}, {"blend", "Blend", {{"mix", expression("1 - index")}}}},
                  {{"length", {{"keep", 0.5}}}}));
    cases.back().links = {{"start", "blend", "b"}};
    cases.push_back(
        chainCase("blend of two trimmed branches",
                  {{"length", "Length"}, {"blend", "Blend", {{"mix", 0.4}, {"profile", profile}}}},
                  {{"length", {{"keep", 0.5}}}}));
    cases.back().others = {{"other", "Length", {{"keep", 0.8}}}};
    // `other` is not in the line, so both of its links are spelled out. The branches keep 0.5 and
    // 0.8 of the start, so exchanging them would change the result.
    cases.back().links = {{"start", "other"}, {"other", "blend", "b"}};
    cases.push_back(
        chainCase("blend with profile tables on strands of one count",
                  {{"length", "Length"}, {"blend", "Blend", {{"mix", 0.5}, {"profile", profile}}}},
                  {{"length", {{"keep", 0.8}}}}));
    cases.back().links = {{"start", "blend", "b"}};
    // Replaces the default kernelStrands() for this case alone.
    cases.back().start = optest::wavyStrands(40, 9);
    // A case that cannot be planned ends its own call, and the cases after it still run.
    for (const ChainCase& c : cases)
        test::expectChainAsCpu(*engine, c);
}

TEST_F(GpuAgainstCpu, AffectsBlendAsTheCpu) {
    std::vector<ChainCase> cases;
    cases.push_back(chainCase("an affect of 0 restores the input exactly",
                              {{"length", "Length", {{"affect", expression("0")}}}},
                              {{"length", {{"keep", 0.5}}}}));
    // An affect of 0 has to give back the input's very bits, so the usual tolerance would be too
    // weak a test.
    cases.back().exactPoints = true;
    cases.push_back(chainCase("an affect of 1 keeps the result",
                              {{"length", "Length", {{"affect", expression("1")}}}},
                              {{"length", {{"keep", 0.5}}}}));
    // `t` varies along the strand, so the points of one strand are blended by different amounts,
    // unlike the constant affects above.
    cases.push_back(chainCase("an affect per point",
                              {{"length", "Length", {{"affect", expression("t")}}}},
                              {{"length", {{"keep", 0.5}}}}));
    cases.push_back(chainCase("a width's affect blends widths alone",
                              {{"width", "Width", {{"affect", expression("index")}}}},
                              {{"width", {{"width", 0.03}}}}));
    cases.back().exactPoints = true;
    // The second Width has to blend with what the first one wrote, not with the widths of the
    // uploaded strands, so this case fails if the widths in between are lost.
    cases.push_back(
        chainCase("a second width's affect blends toward the first's widths",
                  {{"thin", "Width"}, {"wide", "Width", {{"width", 0.05}, {"affect", 0.4}}}},
                  {{"thin", {{"width", 0.002}}}}));
    cases.back().exactPoints = true;
    for (const ChainCase& c : cases)
        test::expectChainAsCpu(*engine, c);
}

} // namespace
} // namespace velloran::gpu
