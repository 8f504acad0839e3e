/*
 * These tests route strands to the four outputs of the Split operator, by a random draw from the
 * strand's id or by a select value, and compare the resulting sets. A full run leaves its routing
 * in the operator's memory. An incremental run needs that memory, the very outputs made with it
 * and a list of changed strands; it then rewrites, rebuilds or hands on each output, or reports
 * that it did not handle the change. Content hashes compare results, and pointers show where a set
 * must be reused.
 */
#include "operators/SplitOp.h"

#include "graph/FieldValue.h"
#include "graph/GraphError.h"
#include "graph/IncrementalInput.h"
#include "operatorFixtures.h"
#include "operators/SplitRouting.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <set>

namespace velloran {
namespace {

using optest::listed;
using optest::makeOperator;
using optest::wavyStrands;

using optest::Setting;

// The tests read memory() and call adoptState(), so the operator is cast to its own type before
// ownership passes to the new pointer.
std::unique_ptr<SplitOp> split(const std::vector<Setting>& settings = {}) {
    return std::unique_ptr<SplitOp>(
        dynamic_cast<SplitOp*>(makeOperator("Split", settings).release()));
}

// The select value of a strand is its "pick" channel.
class PickField final : public FieldValue {
public:
    // The flag changes what the field reports, not what it reads: atStrand uses the strand's own
    // value in either case. Passing false lets a test present the field as one that depends on
    // other strands.
    explicit PickField(bool strandLocal = true) : strandLocal_(strandLocal) {}
    float atRoot(const StrandRoot&) const override { return 0.0f; }
    float atStrand(const StrandSet& strands, uint64_t strand) const override {
        // The channel pointer is dereferenced directly, so the input must carry a "pick" channel,
        // as pickedStrands gives it.
        return (*strands.strandChannel("pick"))[strand];
    }
    float maxValue() const override { return 1.0f; }
    bool isStrandLocal() const override { return strandLocal_; }

private:
    bool strandLocal_;
};

// Picks a (below 0.5) or b by the "pick" channel.
std::unique_ptr<SplitOp> splitByPick(bool strandLocal = true) {
    // The constant select value is a placeholder that the field replaces on the next line. With
    // the default weights 1, 1, 0, 0 the boundary between a and b is 0.5.
    auto op = split({{"mode", std::string("map")}, {"select", 1.0}});
    op->params().setField("select", std::make_shared<PickField>(strandLocal));
    return op;
}

std::shared_ptr<StrandSet> pickedStrands(uint64_t count) {
    auto strands = wavyStrands(count, 4);
    std::vector<float>& pick = strands->addStrandChannel("pick", 0.0f);
    // Every third strand, starting with 0, goes to b and the others to a: of 30 strands, 10 go to
    // b and 20 to a.
    for (uint64_t i = 0; i < count; ++i)
        pick[i] = i % 3 == 0 ? 0.75f : 0.25f;
    return strands;
}

std::vector<std::shared_ptr<const StrandSet>> evaluateAll(Operator& op,
                                                          std::shared_ptr<const StrandSet> input) {
    EvalContext context;
    std::vector<std::shared_ptr<const StrandSet>> sets;
    // The sets are shared and not copied, so callers can compare the pointers with those of the
    // input or of an earlier run.
    for (const PortValue& value : op.evaluateAll(context, {PortValue{std::move(input)}}))
        sets.push_back(sharedInput<StrandSet>(value));
    return sets;
}

std::vector<uint64_t> idsOf(const StrandSet& strands) { return strands.ids.get(); }

TEST(SplitOp, DeclaresItsParameterTable) {
    // The four weight rows differ in name, default and output letter. They have a soft maximum but
    // no hard one, since a weight counts relative to the others.
    const auto weight = [](const char* name, double value, const char* output) {
        return optest::SpecRow{.name = name,
                               .defaultValue = value,
                               .description = std::string("Share of the strands sent to ") + output,
                               .hardMin = 0.0,
                               .softMin = 0.0,
                               .softMax = 1.0,
                               .animatable = false};
    };
    optest::expectParamSpecs(
        "Split",
        {{.name = "mode",
          .defaultValue = std::string("random"),
          .description = "random: each strand's output picked by its ID; map: by select",
          .choices = {"random", "map"}},
         weight("weightA", 1.0, "a"),
         weight("weightB", 1.0, "b"),
         weight("weightC", 0.0, "c"),
         weight("weightD", 0.0, "d"),
         {.name = "select",
          .defaultValue = 0.0,
          .description = "With mode map: a 0-1 value per strand, where it falls among the shares "
                         "picks the output (mappable: a painted map, a channel)",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .animatable = false,
          .showRule = {"mode", {"map"}}},
         {.name = "seed",
          .defaultValue = 0LL,
          .description = "Random seed",
          .advanced = true,
          .animatable = false,
          .showRule = {"mode", {"random"}}}});
}

TEST(SplitOp, DefaultsSendAboutHalfTheStrandsToAAndHalfToB) {
    const auto input = wavyStrands(2000, 3);
    const auto outputs = evaluateAll(*split(), input);
    ASSERT_EQ(outputs.size(), 4u);
    EXPECT_NEAR(static_cast<double>(outputs[0]->strandCount()), 1000.0, 100.0);
    // The counts adding up to 2000 and the 2000 distinct ids below together prove that no strand
    // is lost or sent twice.
    EXPECT_EQ(outputs[0]->strandCount() + outputs[1]->strandCount(), 2000u);
    EXPECT_EQ(outputs[2]->strandCount(), 0u);
    EXPECT_EQ(outputs[3]->strandCount(), 0u);
    // Each output keeps the input's order; together they hold every strand once.
    std::set<uint64_t> all;
    for (const auto& out : outputs) {
        EXPECT_TRUE(std::is_sorted(out->ids.get().begin(), out->ids.get().end()));
        all.insert(out->ids.get().begin(), out->ids.get().end());
    }
    EXPECT_EQ(all.size(), 2000u);
    EvalContext context;
    // The single-output call must give the same result as the first of the four outputs.
    EXPECT_EQ(sharedInput<StrandSet>(split()->evaluate(context, {PortValue{input}}))->contentHash(),
              outputs[0]->contentHash());
}

TEST(SplitOp, OutputsFormedInOneSweepAreTheSubsetsOfTheirListsAtAnyThreadCount) {
    // Four outputs with a share each, from enough strands that the sweep spans many blocks.
    const std::vector<Setting> shares = {
        {"weightA", 1.0}, {"weightB", 2.0}, {"weightC", 0.5}, {"weightD", 1.5}};
    const auto input = pickedStrands(20000);
    const auto plan = split(shares);
    // The expected sets are built the slow way, one subset per routing list, to check the
    // operator's single sweep against them.
    const SplitRouting routing = routeStrands(splitPlan(plan->params(), nullptr, *input), *input);
    std::vector<uint64_t> expected;
    for (const std::vector<uint32_t>& list : routing.lists) {
        // The weights add up to 5, so about 4000, 8000, 2000 and 6000 strands are expected. The
        // check makes sure that no list is too small to exercise the sweep.
        ASSERT_GT(list.size(), 1000u);
        expected.push_back(
            input->subset(std::vector<uint64_t>(list.begin(), list.end())).contentHash());
    }
    // The same hashes must come out for one, two and eight threads, so the order in which blocks
    // finish must not show in the output.
    for (const std::size_t threads : {1, 2, 8}) {
        const optest::ThreadCountScope scope(threads);
        const auto outputs = evaluateAll(*split(shares), input);
        ASSERT_EQ(outputs.size(), expected.size());
        for (std::size_t k = 0; k < outputs.size(); ++k)
            EXPECT_EQ(outputs[k]->contentHash(), expected[k])
                << "output " << k << " at " << threads;
    }
}

TEST(SplitOp, AnOutputThatGetsEveryStrandIsTheInputItself) {
    const auto input = wavyStrands(50, 3);
    const auto empty = std::make_shared<const StrandSet>();
    struct Case {
        const char* name;
        std::vector<Setting> settings;
        std::shared_ptr<const StrandSet> input;
        std::array<bool, 4> isInput;
    };
    // With no weight at all, every strand goes to a. With weight on one output, that output is the
    // input and the others are empty. For an empty input, all four outputs are the input object.
    const Case cases[] = {
        // No weight: neither select nor seed is read, so a map this build cannot resolve is no
        // error.
        {"no weights",
         {{"weightA", 0.0}, {"weightB", 0.0}, {"mode", std::string("map")}, {"select", MapRef{}}},
         input,
         {true, false, false, false}},
        {"only d",
         {{"weightA", 0.0}, {"weightB", 0.0}, {"weightD", 2.0}},
         input,
         {false, false, false, true}},
        {"empty input", {}, empty, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        const auto outputs = evaluateAll(*split(c.settings), c.input);
        for (std::size_t k = 0; k < 4; ++k) {
            // Pointer equality is meant here: a copy with the same strands would fail.
            EXPECT_EQ(outputs[k] == c.input, c.isInput[k]) << c.name << " output " << k;
            if (!c.isInput[k]) {
                EXPECT_EQ(outputs[k]->strandCount(), 0u) << c.name << " output " << k;
            }
        }
    }
}

TEST(SplitOp, RaisingAShareMovesOnlyTheStrandsItsBoundaryPasses) {
    const auto input = wavyStrands(4000, 2);
    const auto before = evaluateAll(*split(), input);
    // Weights 1 and 3 give a the share 1 / 4 and b the rest.
    const auto after = evaluateAll(*split({{"weightB", 3.0}}), input);
    const std::vector<uint64_t> wasA = idsOf(*before[0]);
    const std::set<uint64_t> nowB(after[1]->ids.get().begin(), after[1]->ids.get().end());
    std::set<uint64_t> moved;
    for (const uint64_t id : wasA)
        if (nowB.count(id))
            moved.insert(id);
    // a's interval shrinks from [0, 0.5) to [0, 0.25): exactly the strands drawn in between
    // move, and only to b.
    std::set<uint64_t> between;
    for (const uint64_t id : input->ids.get()) {
        // This repeats the operator's own draw for the default seed, so a change to how the
        // operator hashes ids has to be made here too.
        const float u = unitFloat(hashCombine(id, uint64_t{0x5b11}));
        if (u >= 0.25f && u < 0.5f)
            between.insert(id);
    }
    EXPECT_EQ(moved, between);
    // A quarter of 4000 strands, about 1000, should move. The bound keeps the comparison above
    // from passing on two nearly empty sets.
    EXPECT_GT(moved.size(), 800u);
    // Nothing may travel the other way: a strand in a now must have been in a before.
    for (const uint64_t id : after[0]->ids.get())
        EXPECT_EQ(std::count(wasA.begin(), wasA.end(), id), 1) << "b gave strand " << id;
}

TEST(SplitOp, ReportsItsInputAndMode) {
    EvalContext context;
    // The input list is empty, so the operator has to check for it before reading the first value.
    EXPECT_EQ(optest::thrownMessage([&] { split()->evaluateAll(context, {}); }),
              "Split: strands input not connected");
    const auto input = wavyStrands(5, 2);
    EXPECT_EQ(
        optest::thrownMessage([&] {
            split({{"mode", std::string("shuffle")}})->evaluateAll(context, {PortValue{input}});
        }),
        "Split: mode must be random or map");
}

// One incremental call: the previous outputs handed over in a record with the input's change
// list.
struct IncrementalSplit {
    // When this is false the operator declined, and outputs and changes are not meant to be read.
    bool handled = false;
    std::vector<PortValue> outputs;
    std::vector<StrandChanges> changes;
};

// The previous sets are taken by value and moved into the record. A caller that also moves its
// vector in leaves no reference of its own behind, which matters when ownsPrevious is true and the
// operator may reuse their arrays.
IncrementalSplit incremental(Operator& op, std::shared_ptr<const StrandSet> input,
                             std::vector<std::shared_ptr<const StrandSet>> previous,
                             std::shared_ptr<const StrandChanges> changes,
                             bool ownsPrevious = false) {
    IncrementalInput record;
    for (auto& set : previous)
        record.previousOutputs.push_back(PortValue{std::move(set)});
    record.inputChanges = {std::move(changes)};
    record.ownsPrevious = ownsPrevious;
    EvalContext context;
    IncrementalSplit run;
    // Both lists go in with one entry, so the operator must resize them to its four outputs
    // itself; expectLikeAFullRun checks that for the outputs.
    run.outputs.resize(1);
    run.changes.resize(1);
    run.handled = op.evaluateIncrementalAll(context, {PortValue{std::move(input)}}, record,
                                            run.outputs, run.changes);
    return run;
}

void expectLikeAFullRun(Operator& op, const std::shared_ptr<const StrandSet>& input,
                        const IncrementalSplit& run) {
    // A new node with the same parameters has no memory, so its result can't lean on the earlier
    // run, and the memory of op stays as the incremental run left it.
    auto fresh = split();
    fresh->params() = op.params();
    const auto full = evaluateAll(*fresh, input);
    // The loop below reads four entries, so the count has to be asserted first.
    ASSERT_EQ(run.outputs.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(sharedInput<StrandSet>(run.outputs[k])->contentHash(), full[k]->contentHash())
            << "output " << k;
}

TEST(SplitOp, MovedStrandsThatKeepTheirOutputsAreRewrittenWhereTheyAre) {
    const auto before = wavyStrands(300, 5);
    auto op = split({{"weightC", 1.0}});
    const auto previous = evaluateAll(*op, before);
    // The routing is copied, because the incremental run below may replace the one in memory.
    const SplitRouting routing = *op->memory().routing;
    // Strands of a and b only: c keeps its set.
    std::vector<uint32_t> changed;
    for (const std::size_t k : {0u, 1u})
        for (std::size_t p = 0; p < 3; ++p)
            changed.push_back(routing.lists[k][p * 7]);
    // The picks from a and b interleave in the input, so they are sorted into input order.
    std::sort(changed.begin(), changed.end());
    const auto after = optest::movedStrands(*before, changed, {0.0f, 0.3f, 0.0f});
    const IncrementalSplit run = incremental(*op, after, previous, listed(changed));
    ASSERT_TRUE(run.handled);
    expectLikeAFullRun(*op, after, run);
    for (const std::size_t k : {0u, 1u}) {
        EXPECT_FALSE(run.changes[k].all);
        // Change records count positions within the output, not input indices. The changed strands
        // were taken from places 0, 7 and 14 of each list, so these numbers come back for both
        // outputs.
        EXPECT_EQ(run.changes[k].strands, (std::vector<uint32_t>{0, 7, 14})) << k;
    }
    // c and d hold no changed strand, so their previous sets are returned as the same objects.
    EXPECT_EQ(sharedInput<StrandSet>(run.outputs[2]), previous[2]);
    EXPECT_TRUE(run.changes[2].nothingChanged());
    EXPECT_EQ(sharedInput<StrandSet>(run.outputs[3]), previous[3]);
    EXPECT_TRUE(run.changes[3].nothingChanged());

    // An output holding every strand is the input, with the input's own record.
    auto whole = split({{"weightB", 0.0}});
    const auto wholePrevious = evaluateAll(*whole, before);
    // The list is unsorted and repeats 9, which shows that it is passed on as it is, neither
    // sorted nor reduced, together with its attributesOnly flag.
    auto record = std::make_shared<StrandChanges>(std::vector<uint32_t>{9, 2, 9});
    record->attributesOnly = true;
    const IncrementalSplit all = incremental(*whole, after, wholePrevious, record);
    ASSERT_TRUE(all.handled);
    EXPECT_EQ(sharedInput<StrandSet>(all.outputs[0]), after);
    EXPECT_EQ(all.changes[0].strands, record->strands);
    EXPECT_TRUE(all.changes[0].attributesOnly);
    EXPECT_TRUE(all.changes[1].nothingChanged());
}

// Strand 4 starts in a with 0.25, as 4 % 3 is 1, and moves to b with 0.9. Strand 6 has 0.75 and
// stays in b.
TEST(SplitOp, AStrandThatChangesOutputFormsBothOutputsAgainOnce) {
    const auto before = pickedStrands(30);
    auto op = splitByPick();
    const auto previous = evaluateAll(*op, before);
    auto after = std::make_shared<StrandSet>(*before);
    (*after->mutableStrandChannel("pick"))[4] = 0.9f;
    // The list names strand 4 three times and strand 6 (which stays) twice.
    const IncrementalSplit run = incremental(*op, after, previous, listed({4, 6, 4, 6, 4}), true);
    ASSERT_TRUE(run.handled);
    expectLikeAFullRun(*op, after, run);
    // When a strand leaves one output and enters another, the positions after it shift in both, so
    // a list of changed positions no longer describes them and each is reported as changed
    // throughout.
    EXPECT_TRUE(run.changes[0].all);
    EXPECT_TRUE(run.changes[1].all);
    const auto b = sharedInput<StrandSet>(run.outputs[1]);
    // Strand 4 is listed three times but may enter b once.
    EXPECT_EQ(std::count(b->ids.get().begin(), b->ids.get().end(), after->ids.get()[4]), 1);
    EXPECT_EQ(sharedInput<StrandSet>(run.outputs[0])->strandCount() + b->strandCount(), 30u);
    // The new routing is remembered: the next change starts from it.
    const std::vector<uint32_t>& inB = op->memory().routing->lists[1];
    // The routing lists hold input indices in ascending order, which the binary search relies on.
    EXPECT_TRUE(std::binary_search(inB.begin(), inB.end(), 4u));
}

TEST(SplitOp, AChangedStrandOfAPartlyChangedOutputTakesOverThePreviousArrays) {
    const auto before = wavyStrands(40, 4);
    auto op = split();
    auto previous = evaluateAll(*op, before);
    const uint32_t first = op->memory().routing->lists[0][0];
    // The address is noted before the sets are given away, to tell later whether the points were
    // rewritten in place.
    const Vec3f* previousPoints = previous[0]->points.get().data();
    const auto after = optest::movedStrands(*before, {first}, {1.0f, 0.0f, 0.0f});
    // Moving previous gives up the test's own references. If it kept them, the set would still be
    // shared and its arrays could not be taken over.
    const IncrementalSplit run =
        incremental(*op, after, std::move(previous), listed({first}), true);
    ASSERT_TRUE(run.handled);
    EXPECT_EQ(sharedInput<StrandSet>(run.outputs[0])->points.get().data(), previousPoints);
    // The moved strand is the first in a's list, so its position there is 0.
    EXPECT_EQ(run.changes[0].strands, (std::vector<uint32_t>{0}));
}

TEST(SplitOp, AnIncrementalRunItCannotVouchForIsLeftToAFullOne) {
    const auto before = pickedStrands(20);
    struct Case {
        const char* name;
        std::function<bool()> run;
    };
    // Each case starts with a new operator that has run once on the same input, so its memory fits
    // the previous outputs and the one thing a case alters is what makes the run decline.
    const auto prepared = [&](bool strandLocal) {
        auto op = splitByPick(strandLocal);
        auto previous = evaluateAll(*op, before);
        return std::pair(std::move(op), std::move(previous));
    };
    const Case cases[] = {
        {"the select map depends on every strand",
         [&] {
             auto [op, previous] = prepared(false);
             return incremental(*op, before, previous, listed({1})).handled;
         }},
        {"a previous output is not the one remembered",
         [&] {
             auto [op, previous] = prepared(true);
             // The copy has the same content but is another object. The operator recognises its
             // earlier outputs by identity, not by comparing strands.
             previous[0] = std::make_shared<const StrandSet>(*previous[0]);
             return incremental(*op, before, previous, listed({1})).handled;
         }},
        {"strands were added upstream",
         [&] {
             auto [op, previous] = prepared(true);
             return incremental(*op, pickedStrands(21), previous, listed({1})).handled;
         }},
        {"every strand changed",
         [&] {
             auto [op, previous] = prepared(true);
             // A default-constructed change record means that everything changed, so there is no
             // list to work from.
             return incremental(*op, before, previous, std::make_shared<StrandChanges>()).handled;
         }},
        {"no change record",
         [&] {
             auto [op, previous] = prepared(true);
             return incremental(*op, before, previous, nullptr).handled;
         }},
        {"a listed strand past the end",
         [&] {
             auto [op, previous] = prepared(true);
             // With 20 strands the last valid index is 19. Strand 3 is valid, but one bad index is
             // enough to decline the whole list.
             return incremental(*op, before, previous, listed({3, 20})).handled;
         }},
        {"three previous outputs",
         [&] {
             auto [op, previous] = prepared(true);
             previous.pop_back();
             return incremental(*op, before, previous, listed({1})).handled;
         }},
        {"nothing remembered",
         [&] {
             auto [op, previous] = prepared(true);
             // The previous outputs come from another operator, and this one has never run, so it
             // has no routing to compare with.
             return incremental(*splitByPick(), before, previous, listed({1})).handled;
         }},
    };
    // A refusal is a normal result and not an error, so these cases check the returned flag and
    // expect no exception.
    for (const Case& c : cases)
        EXPECT_FALSE(c.run()) << c.name;
}

TEST(SplitOp, ANewNodeAdoptsThePreviousNodesMemoryOnce) {
    const auto before = wavyStrands(20, 3);
    auto old = split();
    const auto previous = evaluateAll(*old, before);
    auto fresh = split();
    // Taking over the memory lets a new node continue from outputs that the old node made.
    fresh->adoptState(*old);
    // The routing pointers are compared, so both nodes share one routing object.
    EXPECT_EQ(fresh->memory().routing, old->memory().routing);
    const auto after = optest::movedStrands(*before, {2}, {0.0f, 1.0f, 0.0f});
    // Without the adopted routing this run would be declined, as in the case with nothing
    // remembered above.
    EXPECT_TRUE(incremental(*fresh, after, previous, listed({2})).handled);

    // A node with a memory of its own keeps it.
    auto other = split();
    // This run gives the node a routing of its own, which adoptState must then leave in place.
    evaluateAll(*other, before);
    const auto own = other->memory().routing;
    other->adoptState(*old);
    EXPECT_EQ(other->memory().routing, own);
}

} // namespace
} // namespace velloran
