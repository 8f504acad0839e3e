/*
 * Checks the Switch operator, which hands on one of two inputs by its index parameter: 0 picks a,
 * and the other values tried pick b. The tests follow that choice through full evaluation, the
 * active and required flags for each input, the error for an unconnected choice, and incremental
 * evaluation, where the selected input's change record must travel with its strands.
 */
#include "operators/SwitchOp.h"

#include "graph/IncrementalInput.h"
#include "operatorFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::listed;
using optest::makeOperator;
using optest::wavyStrands;

TEST(SwitchOp, DeclaresItsParameterTable) {
    // The limits on index are soft ones only, so values outside 0 to 1 can still reach the
    // operator; the next test uses 5 and -1.
    optest::expectParamSpecs("Switch", {{.name = "index",
                                         .defaultValue = 0LL,
                                         .description = "0: pass a, 1: pass b",
                                         .softMin = 0.0,
                                         .softMax = 1.0}});
}

TEST(SwitchOp, PassesTheSelectedInputOnAsItIs) {
    const std::shared_ptr<const StrandSet> a = wavyStrands(2, 3);
    const std::shared_ptr<const StrandSet> b = wavyStrands(3, 2);
    struct Case {
        long long index;
        bool picksB;
    };
    // Both 5 and -1 pick b, so the choice is between zero and non-zero, with no clamping: a clamp
    // would turn -1 into 0 and pick a.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{5, true}, Case{-1, true}}) {
        auto op = makeOperator("Switch");
        op->params().set("index", c.index);
        EvalContext context;
        // The input that is not picked is left empty, so the test also shows that evaluation does
        // not need it.
        const std::vector<PortValue> inputs = {c.picksB ? PortValue{} : PortValue{a},
                                               c.picksB ? PortValue{b} : PortValue{}};
        // Compares pointers: the selected set itself comes out, not a copy.
        EXPECT_EQ(sharedInput<StrandSet>(op->evaluate(context, inputs)), c.picksB ? b : a)
            << "index " << c.index;
        EXPECT_EQ(op->inputActive(0), !c.picksB) << "index " << c.index;
        EXPECT_EQ(op->inputActive(1), c.picksB) << "index " << c.index;
        EXPECT_EQ(op->inputRequired(0), !c.picksB) << "index " << c.index;
        EXPECT_EQ(op->inputRequired(1), c.picksB) << "index " << c.index;
    }
}

TEST(SwitchOp, NamesTheSelectedInputWhenItIsNotConnected) {
    for (const long long index : {0LL, 1LL}) {
        auto op = makeOperator("Switch");
        op->params().set("index", index);
        EvalContext context;
        // Covers two forms of unconnected input, an empty port value for a and a null strand
        // pointer for b; both must give the same message, naming the selected input.
        const std::vector<PortValue> inputs = {PortValue{},
                                               PortValue{std::shared_ptr<const StrandSet>()}};
        EXPECT_EQ(optest::thrownMessage([&] { op->evaluate(context, inputs); }),
                  std::string("Switch: input ") + (index == 0 ? "a" : "b") + " not connected");
    }
}

TEST(SwitchOp, AnIncrementalRunHandsOnTheSelectedInputsWholeRecord) {
    const std::shared_ptr<const StrandSet> b = wavyStrands(10, 2);
    auto op = makeOperator("Switch");
    op->params().set("index", 1LL);
    // A record with attributesOnly set and no strands listed, to show that the flag is carried
    // over as well as the list.
    auto everything = std::make_shared<StrandChanges>();
    everything->attributesOnly = true;
    for (const std::shared_ptr<const StrandChanges>& changes :
         {listed({2, 9}), std::shared_ptr<const StrandChanges>(everything)}) {
        IncrementalInput record;
        // Input a gets a different record, {1}, so taking the wrong one would show in the
        // comparison of strands.
        record.inputChanges = {listed({1}), changes};
        EvalContext context;
        PortValue output;
        StrandChanges outputChanges;
        ASSERT_TRUE(op->evaluateIncremental(context, {PortValue{}, PortValue{b}}, record, output,
                                            outputChanges));
        EXPECT_EQ(sharedInput<StrandSet>(output), b);
        EXPECT_EQ(outputChanges.all, changes->all);
        EXPECT_EQ(outputChanges.strands, changes->strands);
        EXPECT_EQ(outputChanges.attributesOnly, changes->attributesOnly);
    }
    // The first list is too short to have an entry for b, and the second has a null one. Either
    // way the incremental run must decline by returning false, and not use a's record instead.
    for (const auto& records :
         {std::vector<std::shared_ptr<const StrandChanges>>{listed({1})}, {listed({1}), nullptr}}) {
        IncrementalInput record;
        record.inputChanges = records;
        EvalContext context;
        PortValue output;
        StrandChanges outputChanges;
        EXPECT_FALSE(op->evaluateIncremental(context, {PortValue{}, PortValue{b}}, record, output,
                                             outputChanges));
    }
}

} // namespace
} // namespace velloran
