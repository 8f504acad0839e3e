/*
 * Runs the Merge operator on small generated strand sets and compares what comes out with
 * hand-worked values. Full runs check how strands, ids, group ids, look channels, instances and
 * cards of two inputs are joined, and how the seam bends strands. Incremental runs start from a
 * previous full output plus a change record per input, and are held against a fresh full run of
 * the same inputs. The anonymous helpers build the operator, inputs and change records that the
 * tests share. In the output a's strands come first, so strand i of b sits at a's strand count
 * plus i.
 */
#include "operators/MergeOp.h"

#include "graph/GraphError.h"
#include "operatorFixtures.h"
#include "strands/CardMesh.h"
#include "strands/InstanceSet.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace velloran {
namespace {

using optest::evaluatePairIncrementallyOn;
using optest::evaluatePairOn;
using optest::listed;
using optest::makeOperator;
using optest::wavyStrands;

// Second argument of the hash that gives a colliding strand its new id. The tests compare ids
// exactly, so this must stay equal to the constant the operator uses.
constexpr uint64_t renameStep = 0x9e3779b97f4a7c15ull;

// With no arguments blend is 0, which turns the seam off, so tests of joining see the input points
// unchanged.
std::unique_ptr<Operator> merge(double blend = 0.0, double match = 1.0) {
    return makeOperator("Merge", {{"blend", blend}, {"match", match}});
}

// Overwrites the ids in place and returns the same pointer, so the call can wrap a freshly built
// set. The list needs one id per strand; the length is not checked here.
std::shared_ptr<StrandSet> withIds(std::shared_ptr<StrandSet> strands,
                                   const std::vector<uint64_t>& ids) {
    strands->ids.mutate(strands->arrayMutex) = ids;
    return strands;
}

// Whether strand i of x and strand j of y have bit for bit the same points.
bool samePointsAt(const StrandSet& x, uint64_t i, const StrandSet& y, uint64_t j) {
    // The counts are compared first because the three-iterator std::equal would read past the end
    // of a shorter strand in y.
    const uint64_t n = x.strandPointCount(i);
    return n == y.strandPointCount(j) &&
           std::equal(x.strandPoints(i), x.strandPoints(i) + n, y.strandPoints(j));
}

TEST(MergeOp, DeclaresItsParameterTable) {
    optest::expectParamSpecs(
        "Merge",
        {{.name = "blend",
          .defaultValue = 0.0,
          .description = "Where a and b meet, strands this close to the other side take on its "
                         "shape, meeting halfway at the seam (0: no blending; nothing on b: a "
                         "passes through)",
          .unit = "length",
          .softMin = 0.0,
          .softMax = 2.0},
         {.name = "match",
          .defaultValue = 1.0,
          .description = "How far the shapes meet at the seam, 0-1",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0}});
    const auto op = merge();
    EXPECT_TRUE(op->inputRequired(0));
    // b counts as a required input, yet the next test leaves it null and gets a back instead of an
    // error.
    EXPECT_TRUE(op->inputRequired(1));
}

// Comparing shared pointers checks identity: a must come back as the same object, and an equal
// copy would fail. The second call shows that an empty b bypasses the seam even when blend is
// above 0.
TEST(MergeOp, PassesAOnItselfWithoutBAndAsksForA) {
    const auto a = wavyStrands(3, 4);
    EXPECT_EQ(evaluatePairOn(*merge(), a, nullptr), a);
    EXPECT_EQ(evaluatePairOn(*merge(0.5), a, std::make_shared<StrandSet>()), a);
    EXPECT_EQ(optest::thrownMessage([&] { evaluatePairOn(*merge(), nullptr, a); }),
              "Merge: strands input not connected");
}

TEST(MergeOp, JoinsAThenBRenamingCollidingIds) {
    // b's 12 collides with a's and is renamed. Its first 13 is still free and stays, while the
    // second 13 repeats an id already taken within b and is renamed. The order of b's strands thus
    // decides which duplicate keeps its id.
    const auto a = withIds(wavyStrands({2, 3}), {11, 12});
    const auto b = withIds(wavyStrands({4, 2, 2}), {12, 13, 13});
    const auto out = evaluatePairOn(*merge(), a, b);
    ASSERT_EQ(out->strandCount(), 5u);
    EXPECT_EQ(out->pointCount(), a->pointCount() + b->pointCount());
    EXPECT_EQ(out->ids.get(), (std::vector<uint64_t>{11, 12, hashCombine(uint64_t{12}, renameStep),
                                                     13, hashCombine(uint64_t{13}, renameStep)}));
    // b's strands start at output index 2, after the two of a; renaming an id must leave the
    // points alone.
    for (uint64_t i = 0; i < 3; ++i)
        EXPECT_TRUE(samePointsAt(*out, 2 + i, *b, i)) << i;

    // An empty a is not a pass-through of b: the duplicate 13 is still renamed, while 12 now has
    // nothing to collide with and stays.
    const auto fromNothing = evaluatePairOn(*merge(), std::make_shared<StrandSet>(), b);
    EXPECT_EQ(fromNothing->ids.get(),
              (std::vector<uint64_t>{12, 13, hashCombine(uint64_t{13}, renameStep)}));
}

// b's group ids are raised by a multiple of 4194304 that lies above a's largest id. With 7 on a,
// b's 3 becomes 4194304 + 3 = 4194307. The value -1 means no group and is left as it is on both
// sides.
TEST(MergeOp, MovesBsGroupIdsAboveAsAndRefusesIdsPast2To24) {
    const auto a = wavyStrands(2, 2);
    const auto b = wavyStrands(2, 2);
    a->addStrandChannel("clumpId", -1.0f) = {7.0f, -1.0f};
    b->addStrandChannel("clumpId", -1.0f) = {3.0f, -1.0f};
    EXPECT_EQ(*evaluatePairOn(*merge(), a, b)->strandChannel("clumpId"),
              (std::vector<float>{7.0f, -1.0f, 4194307.0f, -1.0f}));
    (*a->mutableStrandChannel("clumpId"))[0] = 12582912.0f;
    (*b->mutableStrandChannel("clumpId"))[0] = 0.0f;
    // a's largest id is now 12582912 = 3 * 4194304, so b moves up by 4 * 4194304 and its 0 lands
    // on 16777216 exactly, the last value allowed.
    EXPECT_EQ((*evaluatePairOn(*merge(), a, b)->strandChannel("clumpId"))[2], 16777216.0f);
    (*b->mutableStrandChannel("clumpId"))[0] = 1.0f;
    // With b's id at 1 the sum would be 16777217, which a float cannot hold and would round to a
    // neighbour, joining two groups. The operator throws instead.
    EXPECT_EQ(optest::thrownMessage([&] { evaluatePairOn(*merge(), a, b); }),
              "group ids: 'clumpId' would pass 16777216, where a channel no longer holds them "
              "exactly: merge the sets in pairs, not one after another");
}

// With the same set on both inputs, all of b's ids collide, so the second half is renamed
// throughout and its groups shifted. Instances and cards are shared by pointer between the inputs,
// and must not be doubled.
TEST(MergeOp, AJoinedWithItselfHoldsEveryStrandTwiceAndItsLayersOnce) {
    const auto a = wavyStrands(3, 3);
    a->addStrandChannel("clumpId", 0.0f) = {0.0f, 1.0f, 2.0f};
    auto instances = std::make_shared<InstanceSet>();
    instances->specs.resize(2);
    a->instances = instances;
    a->cards.push_back(std::make_shared<CardMesh>());
    const auto out = evaluatePairOn(*merge(), a, a);
    ASSERT_EQ(out->strandCount(), 6u);
    const std::vector<uint64_t>& ids = out->ids.get();
    // A std::set drops duplicates, so a size of 6 proves that no id occurs twice.
    EXPECT_EQ(std::set<uint64_t>(ids.begin(), ids.end()).size(), 6u);
    for (uint64_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ids[i], a->ids.get()[i]);
        EXPECT_EQ(ids[3 + i], hashCombine(a->ids.get()[i], renameStep));
        EXPECT_TRUE(samePointsAt(*out, 3 + i, *a, i));
    }
    EXPECT_EQ(*out->strandChannel("clumpId"),
              (std::vector<float>{0.0f, 1.0f, 2.0f, 4194304.0f, 4194305.0f, 4194306.0f}));
    EXPECT_EQ(out->instances, a->instances);
    EXPECT_EQ(out->cards.size(), 1u);
}

TEST(MergeOp, InstancesFollowTheNewIdsAndKeepTheirMaterial) {
    const auto a = withIds(wavyStrands(1, 2), {5});
    const auto b = withIds(wavyStrands(1, 2), {5});
    auto ours = std::make_shared<InstanceSet>();
    ours->prototypes = {"leaf"};
    ours->specs.resize(1);
    ours->specs[0].strandId = 5;
    // The copy begins with the same spec as ours, which the merge treats as a shared start and
    // keeps once. The second spec, told apart by its seed and material, is the one that b adds.
    auto theirs = std::make_shared<InstanceSet>(*ours);
    theirs->materials = {"scale"};
    theirs->specs.resize(2);
    theirs->specs[1].strandId = 5;
    theirs->specs[1].seed = 9;
    theirs->specs[1].material = 0;
    a->instances = ours;
    b->instances = theirs;
    const auto out = evaluatePairOn(*merge(), a, b);
    ASSERT_EQ(out->instances->specs.size(), 2u) << "the equal leading spec is not repeated";
    // b's strand 5 was renamed because a has a 5 too, so the added spec must name the new id, or
    // it would attach to a's strand.
    EXPECT_EQ(out->instances->specs[1].strandId, hashCombine(uint64_t{5}, renameStep));
    // a brings no materials, so "scale" becomes entry 0 of the joined list and the index 0 still
    // points to it.
    EXPECT_EQ(out->instances->specs[1].material, 0);
    EXPECT_EQ(out->instances->materials, std::vector<std::string>{"scale"});
}

TEST(MergeOp, FillsInLookChannelsTheOtherSideLacks) {
    const auto a = wavyStrands(1, 2);
    const auto b = wavyStrands(1, 2);
    a->addStrandChannel("melanin", 0.8f);
    // b's strand gets 0.35, the default for this channel, and not the 0.8 that a's channel was
    // created with.
    const auto out = evaluatePairOn(*merge(), a, b);
    EXPECT_EQ(*out->strandChannel("melanin"), (std::vector<float>{0.8f, 0.35f}));
}

TEST(MergeOp, TheSeamBendsBothSidesTowardEachOther) {
    const auto a = wavyStrands(2, 4);
    // Strands 2 and 3 of the fixture bend differently from 0 and 1; moved beside them.
    const auto b =
        optest::movedStrands(*std::make_shared<StrandSet>(wavyStrands(4, 4)->subset({2, 3})),
                             {0, 1}, {-1.98f, 0.0f, 0.0f});
    // With a blend length of 0.1 the two sets are near enough to act on each other. The first
    // point of a strand, its root, must keep its place, while the last of its four points must
    // move on both sides. Output strands 2 and 3 are b's 0 and 1, hence i % 2.
    const auto out = evaluatePairOn(*merge(0.1, 1.0), a, b);
    for (uint64_t i = 0; i < 4; ++i) {
        EXPECT_EQ(out->strandPoints(i)[0], (i < 2 ? *a : *b).strandPoints(i % 2)[0]) << i;
        EXPECT_NE(out->strandPoints(i)[3], (i < 2 ? *a : *b).strandPoints(i % 2)[3]) << i;
    }
    // The same gap is wider than a blend length of 0.01, so a's strands come through unbent.
    const auto farApart = evaluatePairOn(*merge(0.01, 1.0), a, b);
    for (uint64_t i = 0; i < 2; ++i)
        EXPECT_TRUE(optest::samePoints(*farApart, *a, i));
}

// a with 4 strands, b with 3, group and look channels on both; only a has "melaninRedness",
// which b's strands then read as 0.2.
struct MergeFixture {
    std::shared_ptr<StrandSet> a = wavyStrands({3, 4, 3, 2});
    // In the merged output a holds strands 0 to 3 and b strands 4 to 6; the expected change lists
    // below count this way.
    std::shared_ptr<StrandSet> b = wavyStrands({2, 3, 5});

    MergeFixture() {
        a->addStrandChannel("clumpId", -1.0f) = {0.0f, 1.0f, 1.0f, -1.0f};
        b->addStrandChannel("clumpId", -1.0f) = {2.0f, -1.0f, 0.0f};
        a->addStrandChannel("melanin", 0.35f) = {0.1f, 0.2f, 0.3f, 0.4f};
        b->addStrandChannel("melanin", 0.35f);
        a->addStrandChannel("melaninRedness", 0.2f) = {0.5f, 0.6f, 0.7f, 0.8f};
        a->addPointChannel("wet", 0.0f);
        b->addPointChannel("wet", 0.0f);
    }
};

// Compares the arrays with exact equality and no tolerance: an incremental run has to give the
// same values as a full one, not merely close ones.
void expectSameStrands(const StrandSet& actual, const StrandSet& expected, const char* what) {
    EXPECT_EQ(actual.ids.get(), expected.ids.get()) << what;
    EXPECT_EQ(actual.offsets.get(), expected.offsets.get()) << what;
    EXPECT_EQ(actual.points.get(), expected.points.get()) << what;
    EXPECT_EQ(actual.widths.get(), expected.widths.get()) << what;
    EXPECT_EQ(actual.strandChannelNames(), expected.strandChannelNames()) << what;
    for (const std::string& name : expected.strandChannelNames())
        EXPECT_EQ(*actual.strandChannel(name), *expected.strandChannel(name)) << what << name;
    for (const std::string& name : expected.pointChannelNames())
        EXPECT_EQ(*actual.pointChannel(name), *expected.pointChannel(name)) << what << name;
}

// A default record means that everything may have changed; the flag narrows this to values, with
// the strands' layout kept.
std::shared_ptr<const StrandChanges> valuesOnly() {
    auto changes = std::make_shared<StrandChanges>();
    changes->attributesOnly = true;
    return changes;
}

// The set with one width and one value of each named channel changed.
std::shared_ptr<StrandSet> withNewValues(const StrandSet& strands, const char* strandChannel) {
    // The edits go into a copy, so the set passed in can still serve as the input of the previous
    // run.
    auto changed = std::make_shared<StrandSet>(strands);
    changed->widths.mutate(changed->arrayMutex)[3] = 0.5f;
    (*changed->mutableStrandChannel(strandChannel))[1] = 0.9f;
    (*changed->mutablePointChannel("wet"))[2] = 1.0f;
    return changed;
}

// Each case runs fully on the before pair, then incrementally on the after pair with that output
// as the previous one, and must match a full run on the after pair.
TEST(MergeOp, IncrementalRunsEqualFullRuns) {
    const MergeFixture f;
    auto bFull = std::make_shared<StrandSet>(*f.b);
    // Carries the 0.2 that a merge would fill in, so in the last case neither side lacks a
    // channel.
    bFull->addStrandChannel("melaninRedness", 0.2f);
    const auto small = wavyStrands(1, 3);
    small->addStrandChannel("clumpId", -1.0f);
    const auto aMoved = optest::movedStrands(*f.a, {1, 1, 3}, {0.0f, 0.5f, 0.0f});
    const auto bMoved = optest::movedStrands(*f.b, {2, 0}, {0.5f, 0.0f, 0.0f});
    struct Case {
        const char* what;
        std::shared_ptr<const StrandSet> before[2];
        std::shared_ptr<const StrandSet> after[2];
        std::shared_ptr<const StrandChanges> changes[2];
        bool all;
        // Output indices, sorted and without repeats, whatever the order of the input lists;
        // compared when all is false.
        std::vector<uint32_t> changed;
    };
    // For "both lists", b's 2 and 0 become 4 + 2 and 4 + 0, giving {1, 3, 4, 6}. Where a has no
    // list, its strands are assumed changed: small has one, so 0 is reported along with b's 2 at 1
    // + 2 = 3.
    const Case cases[] = {
        {"a's listed strands, repeated and unsorted",
         {f.a, f.b},
         {aMoved, f.b},
         {listed({3, 1, 1}), listed({})},
         false,
         {1, 3}},
        {"both lists",
         {f.a, f.b},
         {aMoved, bMoved},
         {listed({1, 3}), listed({2, 0})},
         false,
         {1, 3, 4, 6}},
        {"b listed, a without a list",
         {small, f.b},
         {small, optest::movedStrands(*f.b, {2}, {0.5f, 0.0f, 0.0f})},
         {nullptr, listed({2})},
         false,
         {0, 3}},
        {"a's values only",
         {f.a, f.b},
         {withNewValues(*f.a, "melaninRedness"), f.b},
         {valuesOnly(), listed({})},
         true,
         {}},
        {"b's values only",
         {f.a, bFull},
         {f.a, withNewValues(*bFull, "melanin")},
         {listed({}), valuesOnly()},
         true,
         {}},
    };
    for (const Case& c : cases) {
        const auto op = merge();
        const auto previous = evaluatePairOn(*op, c.before[0], c.before[1]);
        const auto run = evaluatePairIncrementallyOn(*op, c.after[0], c.after[1], previous,
                                                     c.changes[0], c.changes[1]);
        // Has to stop the test on failure, since the output is dereferenced next.
        ASSERT_TRUE(run.handled) << c.what;
        expectSameStrands(*run.output, *evaluatePairOn(*op, c.after[0], c.after[1]), c.what);
        EXPECT_EQ(run.changes.all, c.all) << c.what;
        // The output's record does not pass the attributesOnly flag on, even where an input's
        // record had it set.
        EXPECT_FALSE(run.changes.attributesOnly) << c.what;
        if (!c.all) {
            EXPECT_EQ(run.changes.strands, c.changed) << c.what;
        }
    }
}

// Two empty lists say that nothing changed, so the previous output must come back as the same
// object, not as a copy.
TEST(MergeOp, AnUnchangedIncrementalRunReturnsThePreviousOutputItself) {
    const MergeFixture f;
    const auto op = merge();
    const auto previous = evaluatePairOn(*op, f.a, f.b);
    const auto run = evaluatePairIncrementallyOn(*op, f.a, f.b, previous, listed({}), listed({}));
    ASSERT_TRUE(run.handled);
    EXPECT_EQ(run.output, previous);
    EXPECT_TRUE(run.changes.nothingChanged());
}

// A refusal is not an error: the call returns with handled false and does not throw.
TEST(MergeOp, IncrementalRunsRefuseWhatTheyCannotVouchFor) {
    const MergeFixture f;
    const auto previous = evaluatePairOn(*merge(), f.a, f.b);
    auto regrouped = std::make_shared<StrandSet>(*f.a);
    (*regrouped->mutableStrandChannel("clumpId"))[1] = 5.0f;
    const auto big = wavyStrands(10, 2);
    const auto small = wavyStrands(1, 2);
    const auto bigPrevious = evaluatePairOn(*merge(), big, small);
    struct Case {
        const char* what;
        double blend;
        std::shared_ptr<const StrandSet> a;
        std::shared_ptr<const StrandSet> b;
        std::shared_ptr<const StrandSet> previous;
        std::shared_ptr<const StrandChanges> aChanges;
        std::shared_ptr<const StrandChanges> bChanges;
    };
    // big has 10 strands and no list, so 10 of 11 output strands would count as changed, more than
    // half. The last case offers an output of 11 strands where these inputs make 7. The seam is
    // refused even with empty lists.
    const Case cases[] = {
        {"the seam", 0.5, f.a, f.b, previous, listed({}), listed({})},
        {"no lists", 0.0, f.a, f.b, previous, nullptr, nullptr},
        {"a listed group id changed", 0.0, regrouped, f.b, previous, listed({1}), listed({})},
        {"assumed changes over half the output", 0.0, big, small, bigPrevious, nullptr,
         listed({0})},
        {"another previous output", 0.0, f.a, f.b, bigPrevious, listed({0}), listed({})},
    };
    for (const Case& c : cases) {
        const auto op = merge(c.blend);
        EXPECT_FALSE(
            evaluatePairIncrementallyOn(*op, c.a, c.b, c.previous, c.aChanges, c.bChanges).handled)
            << c.what;
    }
}

} // namespace
} // namespace velloran
