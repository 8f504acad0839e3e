/*
 * Pins down which strands Cull keeps, when it hands its input on, and when it may update an
 * earlier output instead of starting over. A strand's fate comes from one draw on its id and the
 * seed, compared with the keep value, and the tests recompute that draw to check it. The
 * incremental tests rely on the memory an operator fills in a run: the indexes of the kept strands
 * and a weak reference to the output. A run is accepted only for that very output, so the order of
 * evaluations on one operator matters throughout.
 */
#include "operators/CullOp.h"

#include "graph/Graph.h"
#include "graph/ParamSet.h"
#include "operatorFixtures.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <set>

namespace velloran {
namespace {

using optest::evaluateIncrementallyOn;
using optest::evaluateOn;
using optest::listed;
using optest::makeOperator;
using optest::wavyStrands;

// Drops the order of the strands, so comparisons built on it are about membership alone.
std::set<uint64_t> idsOf(const StrandSet& strands) {
    return {strands.ids.get().begin(), strands.ids.get().end()};
}

std::unique_ptr<Operator> cull(double keep, long long seed = 0) {
    auto op = makeOperator("Cull");
    op->params().set("keep", keep);
    op->params().set("seed", seed);
    return op;
}

// Keeps strands whose root point lies at x below 100, drops the others: a map a strand can
// move across.
class KeepNearField final : public FieldValue {
public:
    float atRoot(const StrandRoot&) const override { return 1.0f; }
    // The values lie at both ends, 2 to keep and 0 to drop, so a strand's position settles its
    // fate whatever its draw.
    float atStrand(const StrandSet& strands, uint64_t strand) const override {
        return strands.strandPoints(strand)[0].x < 100.0f ? 2.0f : 0.0f;
    }
    float maxValue() const override { return 2.0f; }
    // True because atStrand reads no strand but the one it is asked about; a map that looks at
    // others would make an incremental run unsound.
    bool isStrandLocal() const override { return true; }
};

TEST(CullOp, DeclaresItsParameterTable) {
    optest::expectParamSpecs(
        "Cull",
        {{.name = "keep",
          .defaultValue = 1.0,
          .description = "Share of strands kept, 0-1 (mappable: paint thin or bald patches)",
          .unit = "fraction",
          .softMin = 0.0,
          .softMax = 1.0,
          .animatable = false},
         {.name = "seed",
          .defaultValue = 0LL,
          .description = "Random seed",
          .advanced = true,
          .animatable = false}});
}

TEST(CullOp, KeepingEverythingPassesTheInputOnWithoutReadingTheSeed) {
    const auto input = wavyStrands(10, 3);
    auto op = makeOperator("Cull");
    // Has to be in place before the evaluation, as it records the names of the parameters read
    // during it.
    op->params().readLog = std::make_shared<ParamSet::ReadLog>();
    // Compares pointers: the output must be the input object itself, not an equal copy.
    EXPECT_EQ(evaluateOn(*op, input), input);
    EXPECT_EQ(op->params().readLog->names.count("seed"), 0u);
    const auto empty = std::make_shared<StrandSet>();
    // An empty set is handed on as the same object too, even though keep is below 1.
    EXPECT_EQ(evaluateOn(*cull(0.5), empty), empty);
    EXPECT_EQ(evaluateOn(*cull(0.0), input)->strandCount(), 0u);
    // A negative keep behaves like zero.
    EXPECT_EQ(evaluateOn(*cull(-1.0), input)->strandCount(), 0u);
}

TEST(CullOp, AStrandsFateFollowsItsIdAndSeedAndRaisingKeepOnlyAddsStrands) {
    const auto input = wavyStrands(2000, 2);
    // Five strands at new positions but with their own ids, so a fate that depended on the
    // position would show up below.
    const auto few = input->subset({1999, 4, 17, 1000, 3});
    const std::set<uint64_t> third = idsOf(*evaluateOn(*cull(0.3, 5), input));
    const std::set<uint64_t> more = idsOf(*evaluateOn(*cull(0.6, 5), input));
    // The expected share is 0.3 * 2000 = 600. The standard deviation of such a count is about 20,
    // so 80 leaves roughly four of them.
    EXPECT_NEAR(static_cast<double>(third.size()), 600.0, 80.0);
    for (const uint64_t id : third)
        EXPECT_EQ(more.count(id), 1u) << "id " << id << " dropped when keep rose";
    for (uint64_t i = 0; i < input->strandCount(); ++i) {
        const uint64_t id = input->ids.get()[i];
        // The same draw the operator makes. It does not involve keep, so raising keep can only add
        // strands: u = 0.45 is dropped at 0.3 and kept at 0.6.
        const float u = unitFloat(hashCombine(id, uint64_t{5} ^ 0xc011));
        EXPECT_EQ(third.count(id) == 1, u < 0.3f) << "id " << id;
        EXPECT_EQ(more.count(id) == 1 && third.count(id) == 0, u >= 0.3f && u < 0.6f)
            << "id " << id;
    }
    const std::set<uint64_t> fewKept =
        idsOf(*evaluateOn(*cull(0.3, 5), std::make_shared<StrandSet>(few)));
    for (const uint64_t id : idsOf(few))
        EXPECT_EQ(fewKept.count(id), third.count(id)) << "id " << id;
    EXPECT_NE(idsOf(*evaluateOn(*cull(0.3, 6), input)), third);
}

TEST(CullOp, AMappedKeepRunsTheTestEvenWhereItReachesOne) {
    const auto input = wavyStrands(50, 2);
    auto op = cull(1.0);
    op->params().setField("keep", std::make_shared<optest::IndexField>(-10.0f, false, true));
    const auto out = evaluateOn(*op, input);
    // Keep itself is 1 here, which without a map would return the input; with one, the strands
    // have to be tested and a new set comes out.
    ASSERT_NE(out, input);
    for (uint64_t i = 0; i < 50; ++i) {
        const uint64_t id = input->ids.get()[i];
        // Strand 0 gets 0.5, strand 4 gets 0.1 and strand 5 gets 0. From strand 6 on the value is
        // negative, so those strands are dropped for certain.
        const float keep = 0.5f - static_cast<float>(i) / 10.0f;
        // The seed is 0, and 0 xor 0xc011 is 0xc011 itself.
        const float u = unitFloat(hashCombine(id, uint64_t{0xc011}));
        EXPECT_EQ(idsOf(*out).count(id) == 1, keep > u) << "strand " << i;
    }
}

TEST(CullOp, AnIncrementalRunRewritesKeptStrandsAtTheirOutputPositions) {
    const auto before = wavyStrands(40, 4);
    auto op = cull(0.5, 2);
    const auto previous = evaluateOn(*op, before);
    // Input indexes of the kept strands in ascending order, which the binary search below needs;
    // the position in the list is the strand's position in the output. Copied, so later runs on
    // the operator leave it alone.
    const std::vector<uint32_t> kept = *dynamic_cast<CullOp&>(*op).memory().kept;
    ASSERT_GT(kept.size(), 3u);
    ASSERT_LT(kept.size(), 40u);
    uint32_t dropped = 0;
    // Finds the lowest culled index. It ends below 40, since the check above guarantees that some
    // index is missing from the list.
    while (std::binary_search(kept.begin(), kept.end(), dropped))
        ++dropped;
    // Out of order, with one strand twice and one culled strand. The changes reported must be
    // output positions, sorted and without repeats: kept[3] and kept[1] become 3 and 1, and the
    // culled strand has no position.
    const std::vector<uint32_t> changed = {kept[3], dropped, kept[1], kept[3]};
    const auto after = optest::movedStrands(*before, changed, {0.0f, 0.0f, 1.0f});
    const auto run = evaluateIncrementallyOn(*op, after, previous, listed(changed));
    ASSERT_TRUE(run.handled);
    EXPECT_FALSE(run.changes.all);
    EXPECT_EQ(run.changes.strands, (std::vector<uint32_t>{1, 3}));
    // An empty string means that the incremental output and its list of changes agree with a full
    // run by a fresh operator.
    EXPECT_EQ(Graph::verifyIncremental(PortValue{run.output},
                                       PortValue{evaluateOn(*cull(0.5, 2), after)},
                                       PortValue{previous}, run.changes),
              "");

    // The memory now names the new output: a second run goes on from it.
    const auto again = optest::movedStrands(*after, {kept[2]}, {0.0f, 1.0f, 0.0f});
    const auto second = evaluateIncrementallyOn(*op, again, run.output, listed({kept[2]}));
    ASSERT_TRUE(second.handled);
    EXPECT_EQ(second.changes.strands, (std::vector<uint32_t>{2}));

    // Only a culled strand is listed, so no output strand is touched and the previous output
    // object itself comes back.
    const auto culledOnly = evaluateIncrementallyOn(*op, again, second.output, listed({dropped}));
    ASSERT_TRUE(culledOnly.handled);
    EXPECT_EQ(culledOnly.output, second.output);
    EXPECT_TRUE(culledOnly.changes.nothingChanged());
}

TEST(CullOp, RefusesIncrementalRunsItCannotVouchFor) {
    const auto before = wavyStrands(30, 3);
    auto op = cull(0.5);
    op->params().setField("keep", std::make_shared<KeepNearField>());
    const auto previous = evaluateOn(*op, before);
    ASSERT_EQ(previous->strandCount(), 30u) << "every strand is near";
    // Strand 0 moves away: its keep decision flips.
    auto far = std::make_shared<StrandSet>(*before);
    far->mutableStrandPoints(0)[0].x = 500.0f;
    auto thinned = cull(0.5, 0);
    thinned->params().setField("keep", std::make_shared<KeepNearField>());
    // Leaves strand 0 out of the remembered output. When it returns, an incremental run has no
    // position to write it to and must decline.
    const auto droppedOne = evaluateOn(*thinned, far);
    ASSERT_EQ(droppedOne->strandCount(), 29u);
    const auto back = std::make_shared<StrandSet>(*before);
    EXPECT_FALSE(evaluateIncrementallyOn(*thinned, back, droppedOne, listed({0})).handled)
        << "a strand that comes back";

    const auto kept = evaluateOn(*cull(0.5, 3), before);
    auto op3 = cull(0.5, 3);
    // Evaluated by op3 itself, so this is the output its memory names. The one made by another
    // node with the same settings has the same strands but is another object.
    const auto own = evaluateOn(*op3, before);
    struct Case {
        const char* what;
        std::shared_ptr<const StrandSet> previous;
        std::shared_ptr<const StrandChanges> changes;
    };
    // All of these use the input that op3 has already seen, so what is refused is the previous
    // output or the list of changes. Strand 30 is one past the end of the 30 strands.
    const Case cases[] = {
        {"no list", own, std::make_shared<const StrandChanges>()},
        {"no record", own, nullptr},
        {"another node's output", kept, listed({1})},
        {"the input passed through", before, listed({1})},
        {"a strand past the end", own, listed({30})},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(evaluateIncrementallyOn(*op3, before, c.previous, c.changes).handled)
            << c.what;
    auto local = cull(0.5, 3);
    local->params().setField("keep", std::make_shared<optest::IndexField>(30.0f, false, false));
    const auto mapped = evaluateOn(*local, before);
    // Refused even with nothing listed: when the map reads other strands, a change in one can
    // alter the fate of a strand that is not on the list.
    EXPECT_FALSE(evaluateIncrementallyOn(*local, before, mapped, listed({})).handled)
        << "a keep map reading every strand";
}

TEST(CullOp, AdoptsAnotherCullsMemoryOnlyIntoAnEmptyOne) {
    const auto input = wavyStrands(30, 3);
    auto first = cull(0.5, 1);
    const auto out = evaluateOn(*first, input);
    auto fresh = makeOperator("Cull");
    fresh->adoptState(*first);
    // The list is compared by pointer, so the adopter shares it instead of rebuilding it. The
    // output is held weakly, and lock() finds it because the test still holds it.
    const CullOp::Memory adopted = dynamic_cast<CullOp&>(*fresh).memory();
    EXPECT_EQ(adopted.kept, dynamic_cast<CullOp&>(*first).memory().kept);
    EXPECT_EQ(adopted.output.lock(), out);

    auto busy = cull(0.5, 2);
    evaluateOn(*busy, input);
    // Taken before the adoptions below, neither of which may replace a memory that is already
    // filled, whether it comes from another Cull or from an operator of another type.
    const auto ownKept = dynamic_cast<CullOp&>(*busy).memory().kept;
    busy->adoptState(*first);
    EXPECT_EQ(dynamic_cast<CullOp&>(*busy).memory().kept, ownKept);
    busy->adoptState(*makeOperator("Noise"));
    EXPECT_EQ(dynamic_cast<CullOp&>(*busy).memory().kept, ownKept);
}

} // namespace
} // namespace velloran
