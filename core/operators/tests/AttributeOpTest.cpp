/*
 * Checks the Attribute node through the fixtures' full and incremental evaluators: its parameter
 * table, constant and field values, the incremental path with its fallbacks, and the error texts.
 * The incremental tests first run the node in full, then hand that output, or a doctored copy of
 * it, back as the previous result, so that a kept value can be told from a recomputed one.
 */
#include "operators/AttributeOp.h"

#include "graph/ParamSpec.h"
#include "operatorFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velloran {
namespace {

using optest::evaluateIncrementallyOn;
using optest::evaluateOn;
using optest::listed;
using optest::makeOperator;
using optest::wavyStrands;

// The value set here is a plain number; tests that need a field replace it with setField
// afterwards.
std::unique_ptr<Operator> attribute(const std::string& name, double value) {
    auto op = makeOperator("Attribute");
    op->params().set("name", name);
    op->params().set("value", value);
    return op;
}

TEST(AttributeOp, DeclaresItsParameterTable) {
    optest::expectParamSpecs(
        "Attribute",
        {{.name = "name",
          .defaultValue = std::string("attr"),
          .description = "The attribute's name: the per-strand channel this node writes (an "
                         "attribute map, an expression, a renderer reads it by name; a name made "
                         "upstream is overwritten)",
          .channel = ParamChannel::writes},
         {.name = "value",
          .defaultValue = 1.0,
          .description = "The value per strand (mappable: a number, a map, or an expression such "
                         "as fit(rand, 0.2, 0.8) for a random value per strand)",
          .softMin = 0.0,
          .softMax = 1.0}});
}

TEST(AttributeOp, AConstantFillsTheChannelAndItsDefaultOverwritingOneUpstream) {
    auto input = wavyStrands(4, 3);
    input->addStrandChannel("tone", 3.0f) = {1.0f, 2.0f, 3.0f, 4.0f};
    const auto out = evaluateOn(*attribute("tone", 0.5), input);
    EXPECT_EQ(*out->strandChannel("tone"), std::vector<float>(4, 0.5f));
    EXPECT_EQ(out->strandChannelDefault("tone"), 0.5f);
    EXPECT_EQ(*input->strandChannel("tone"), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
    // Same data pointer: the output shares the input's point array, and only the channel is new.
    EXPECT_EQ(out->points.get().data(), input->points.get().data());

    // With no strands the channel must still exist, empty but carrying the constant as its
    // default.
    const auto empty = evaluateOn(*attribute("tone", 0.5), std::make_shared<StrandSet>());
    ASSERT_NE(empty->strandChannel("tone"), nullptr);
    EXPECT_TRUE(empty->strandChannel("tone")->empty());
    EXPECT_EQ(empty->strandChannelDefault("tone"), 0.5f);
}

TEST(AttributeOp, AFieldIsSampledPerStrandAndIncrementallyOnlyWhereStrandsChanged) {
    const auto input = wavyStrands(300, 3);
    // The field logs each strand it is asked for here, which is how the test tells sampling two
    // strands from sampling all 300.
    std::vector<int> queries;
    auto op = attribute("weight", 1.0);
    op->params().setField("value",
                          std::make_shared<optest::IndexField>(100.0f, false, true, &queries));
    const auto previous = evaluateOn(*op, input);
    const std::vector<float>& full = *previous->strandChannel("weight");
    // The field gives 0.5 + s / 100, so strand 3 reads 0.53 and strand 7 reads 0.57.
    for (uint64_t s = 0; s < 300; ++s)
        EXPECT_EQ(full[s], 0.5f + static_cast<float>(s) / 100.0f) << "strand " << s;
    // A field has no single value to serve as the default, so the channel's default is 0 here,
    // unlike the constant case.
    EXPECT_EQ(previous->strandChannelDefault("weight"), 0.0f);

    // The previous output's strands 3 and 7 hold stale values the run must replace.
    auto stale = std::make_shared<StrandSet>(*previous);
    (*stale->mutableStrandChannel("weight"))[3] = -1.0f;
    (*stale->mutableStrandChannel("weight"))[7] = -1.0f;
    (*stale->mutableStrandChannel("weight"))[8] = -8.0f;
    // Drops what the full run logged, leaving only the incremental run's queries to compare.
    queries.clear();
    const auto changes = listed({7, 3});
    const auto run = evaluateIncrementallyOn(*op, input, stale, changes);
    ASSERT_TRUE(run.handled);
    std::sort(queries.begin(), queries.end());
    EXPECT_EQ(queries, (std::vector<int>{3, 7}));
    const std::vector<float>& values = *run.output->strandChannel("weight");
    EXPECT_EQ(values[3], full[3]);
    EXPECT_EQ(values[7], full[7]);
    // The full run gave strand 8 the value 0.58, so the -8 can only survive if the node left that
    // strand alone.
    EXPECT_EQ(values[8], -8.0f) << "unlisted strands keep the previous output's values";
    EXPECT_EQ(run.changes.strands, changes->strands);

    const auto nothing = evaluateIncrementallyOn(*op, input, stale, noStrandChanges());
    ASSERT_TRUE(nothing.handled);
    // Pointer equality: with an empty change list the previous output itself comes back, stale
    // values included.
    EXPECT_EQ(nothing.output, stale);
}

TEST(AttributeOp, RunsInFullWhereTheIncrementalPathCannotVouch) {
    const auto input = wavyStrands(5, 3);
    auto local = attribute("weight", 1.0);
    local->params().setField("value", std::make_shared<optest::IndexField>(5.0f, false, true));
    auto everyStrand = attribute("weight", 1.0);
    // Differs from the field above only in its last flag, which marks the value as one that reads
    // more than its own strand.
    everyStrand->params().setField("value",
                                   std::make_shared<optest::IndexField>(5.0f, false, false));
    const auto previous = evaluateOn(*local, input);
    EXPECT_FALSE(evaluateIncrementallyOn(*everyStrand, input, previous, noStrandChanges()).handled)
        << "a value reading every strand";
    EXPECT_FALSE(evaluateIncrementallyOn(*local, input, wavyStrands(5, 3), listed({1})).handled)
        << "a previous output without the channel";

    // This previous output lacks the channel too, yet the run is handled: its 4 points per strand
    // against the input's 3 send the node to a full evaluation, which must then report all strands
    // as changed.
    const auto otherPoints = evaluateIncrementallyOn(*local, input, wavyStrands(5, 4), listed({1}));
    ASSERT_TRUE(otherPoints.handled) << "evaluated in full instead";
    EXPECT_TRUE(otherPoints.changes.all);
    EXPECT_EQ(*otherPoints.output->strandChannel("weight"), *previous->strandChannel("weight"));
}

TEST(AttributeOp, NamesTheMissingInputAndTheEmptyName) {
    EXPECT_EQ(optest::thrownMessage([] {
                  EvalContext context;
                  makeOperator("Attribute")->evaluate(context, {});
              }),
              "Attribute: strands input not connected");
    EXPECT_EQ(optest::thrownMessage([] { evaluateOn(*attribute("", 1.0), wavyStrands(1, 2)); }),
              "Attribute: channel name is empty");
}

} // namespace
} // namespace velloran
