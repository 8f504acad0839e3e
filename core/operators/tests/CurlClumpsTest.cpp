/*
 * Tests Curl with coherence set to clump, where the strands of a clump follow one common plan and
 * strands without a clump curl alone. Strands whose preview value is too low follow their clump
 * but do not shape it. The helper curl makes a new node for every call and so serves as the full
 * run without memory, while ringletNode gives a node that is kept across runs to test what it
 * remembers. Incremental results, full reruns and adopted states are all held against that
 * reference by content hash.
 */
#include "curlFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {
namespace {

// Compares displacements, not positions, so strands that stand far apart can match. It walks the
// length of the first list, so the second must be at least as long.
bool sameOffsets(const std::vector<Vec3f>& a, const std::vector<Vec3f>& b) {
    for (std::size_t j = 0; j < a.size(); ++j)
        if (length(a[j] - b[j]) > 1e-5f)
            return false;
    return true;
}

// The tests that curl strands alone repeat these settings without the coherence entry, so that any
// difference comes from the clumps.
const std::vector<std::pair<std::string, ParamValue>> ringlets = {
    {"coherence", std::string("clump")}, {"randomness", 0.0}, {"frequency", 1.5}};

std::unique_ptr<Operator> ringletNode() { return curltest::curlNode(ringlets); }

std::shared_ptr<const StrandSet>
curl(const std::shared_ptr<const StrandSet>& strands,
     std::vector<std::pair<std::string, ParamValue>> params = ringlets) {
    return optest::evaluateOn(*curltest::curlNode(params), strands);
}

TEST(CurlClumps, CurlsTheStrandsOfAClumpTogether) {
    // Strands 0 and 2 share clump 3 (2.5 rounds away from zero), far apart; -2.5 and NaN join
    // none.
    auto strands = curltest::straightStrands(4, 12);
    strands->addStrandChannel("clumpId", -1.0f) = {2.5f, -2.5f, 3.0f,
                                                   std::numeric_limits<float>::quiet_NaN()};
    const auto out = curl(strands);
    const auto first = curltest::offsets(*out, *strands, 0);
    EXPECT_TRUE(sameOffsets(first, curltest::offsets(*out, *strands, 2))) << "one plan for clump 3";
    // Strand 1 has no clump and follows a plan of its own.
    EXPECT_FALSE(sameOffsets(first, curltest::offsets(*out, *strands, 1)));
    // The loose strands curl as they do without coherence.
    const auto alone = curl(strands, {{"randomness", 0.0}, {"frequency", 1.5}});
    for (const uint64_t i : {1u, 3u})
        EXPECT_TRUE(optest::samePoints(*out, *alone, i)) << i;

    // Another id for clump 3 changes clump 3 alone.
    auto renamed = std::make_shared<StrandSet>(*strands);
    *renamed->mutableStrandChannel("clumpId") = {9.0f, -2.5f, 9.0f, 1.0f};
    // Strand 3 gets clump 1 here as in the renamed set, so the two sets differ only in the id of
    // the clump shared by strands 0 and 2.
    strands->mutableStrandChannel("clumpId")->at(3) = 1.0f;
    const auto before = curl(strands);
    const auto after = curl(renamed);
    // The id enters the plan: the same strands under clump 9 curl differently from clump 3.
    EXPECT_FALSE(optest::samePoints(*before, *after, 0));
    EXPECT_TRUE(optest::samePoints(*before, *after, 3));
}

TEST(CurlClumps, LeavesAClumpWithoutPreviewMembersToCurlAlone) {
    auto strands = curltest::straightStrands(3, 10);
    strands->addStrandChannel("clumpId", -1.0f) = {4.0f, 4.0f, 5.0f};
    // Both members of clump 4 are below full preview, so nothing shapes it and they curl as if
    // without coherence. Strand 2 shapes clump 5 by itself and therefore still differs from a lone
    // strand.
    strands->addStrandChannel("_preview", 1.0f) = {0.2f, 0.4f, 1.0f};
    const auto out = curl(strands);
    const auto alone = curl(strands, {{"randomness", 0.0}, {"frequency", 1.5}});
    EXPECT_TRUE(optest::samePoints(*out, *alone, 0));
    EXPECT_TRUE(optest::samePoints(*out, *alone, 1));
    EXPECT_FALSE(optest::samePoints(*out, *alone, 2));
}

// 40 bent strands in clumps 0-4 by index (strand i in clump i % 5) but the last five, which
// curl alone; strand 2 follows clump 2 without shaping it.
std::shared_ptr<StrandSet> clumpedStrands() {
    auto strands = optest::wavyStrands(40, 9);
    std::vector<float>& ids = strands->addStrandChannel("clumpId", -1.0f);
    // Strands 35 to 39 keep -1 and stay loose. Clump 2, for example, holds 2, 7, 12 and so on up
    // to 32.
    for (uint32_t i = 0; i < 35; ++i)
        ids[i] = static_cast<float>(i % 5);
    strands->addStrandChannel("_preview", 1.0f)[2] = 0.2f;
    return strands;
}

TEST(CurlClumps, ARunAfterMovedStrandsRecurlsTheClumpsTheyShapeAsAFullRunWould) {
    const auto before = clumpedStrands();
    const std::vector<uint32_t> clumpTwo = {2, 7, 12, 17, 22, 27, 32};
    struct Case {
        std::vector<uint32_t> moved;
        std::vector<uint32_t> redone;
    };
    // Moving 17 changes the shape of clump 2, so its seven members are redone, the follower 2
    // included. In the last case 8 and 3 both belong to clump 3, whose members must appear once,
    // and the loose strand 36 adds only itself.
    const Case cases[] = {
        {{17}, clumpTwo},
        {{2}, {2}}, // a follower moves alone
        {{36}, {36}},
        {{36, 8, 3}, {3, 8, 13, 18, 23, 28, 33, 36}},
    };
    for (const Case& c : cases) {
        const auto op = ringletNode();
        const auto previous = optest::evaluateOn(*op, before);
        const auto moved = optest::movedStrands(*before, c.moved, {0.0f, 0.03f, 0.01f});
        const auto run =
            optest::evaluateIncrementallyOn(*op, moved, previous, optest::listed(c.moved));
        ASSERT_TRUE(run.handled) << c.moved.front();
        // The helper's new node has no memory, so this compares the partial run with a full one on
        // the same strands.
        EXPECT_EQ(run.output->contentHash(), curl(moved)->contentHash()) << c.moved.front();
        std::vector<uint32_t> redone = run.changes.strands;
        // Sorted because the test asks which strands were redone, not in what order they are
        // reported.
        std::sort(redone.begin(), redone.end());
        EXPECT_EQ(redone, c.redone);

        // The run remembers the clumps it curled for the next one.
        const auto again = optest::movedStrands(*moved, {12, 39}, {0.02f, 0.0f, 0.0f});
        const auto next =
            optest::evaluateIncrementallyOn(*op, again, run.output, optest::listed({12, 39}));
        ASSERT_TRUE(next.handled);
        EXPECT_EQ(next.output->contentHash(), curl(again)->contentHash());
    }
}

TEST(CurlClumps, AFullRunAfterAnotherCurlsAsAFreshNodeWouldWhetherTheClumpsStayOrNot) {
    const auto before = clumpedStrands();
    const auto moved = optest::movedStrands(*before, {2, 7, 36}, {0.01f, 0.02f, 0.0f});
    auto regrouped = std::make_shared<StrandSet>(*moved);
    // Moves strand 7 from clump 2 to clump 4, so the remembered grouping no longer fits although
    // the number of strands does.
    regrouped->mutableStrandChannel("clumpId")->at(7) = 4.0f;
    // One strand fewer and a single clump for all, so neither the count nor the grouping matches
    // what the node remembers.
    auto fewer = optest::wavyStrands(39, 9);
    fewer->addStrandChannel("clumpId", 1.0f);
    const std::shared_ptr<const StrandSet> cases[] = {moved, regrouped, fewer};
    for (const auto& next : cases) {
        const auto op = ringletNode();
        // The result is dropped; this run only fills the node's memory before the one that is
        // checked.
        optest::evaluateOn(*op, before);
        EXPECT_EQ(optest::evaluateOn(*op, next)->contentHash(), curl(next)->contentHash());
        // A node's next operator, as a replaced graph makes it, takes the clumps over.
        const auto successor = ringletNode();
        successor->adoptState(*op);
        // The adopted state stems from the run on the changed strands, so going back to the first
        // set shows whether the successor notices that the clumps differ.
        EXPECT_EQ(optest::evaluateOn(*successor, before)->contentHash(),
                  curl(before)->contentHash());
    }
}

TEST(CurlClumps, ARunDeclinesWhereTheClumpsMayHaveChanged) {
    const auto before = clumpedStrands();
    auto regrouped = std::make_shared<StrandSet>(*before);
    regrouped->mutableStrandChannel("clumpId")->at(7) = 4.0f;
    auto unshaped = std::make_shared<StrandSet>(*before);
    // At 0.4 strand 7 no longer shapes clump 2: the clump ids stay the same, but the plan they
    // lead to may not.
    unshaped->mutableStrandChannel("_preview")->at(7) = 0.4f;
    for (const auto& changed : {regrouped, unshaped}) {
        const auto op = ringletNode();
        const auto previous = optest::evaluateOn(*op, before);
        // The strand is listed as changed in both cases and the run still has to decline, since
        // the groups themselves are in doubt and not just the points.
        EXPECT_FALSE(
            optest::evaluateIncrementallyOn(*op, changed, previous, optest::listed({7})).handled);
    }
    // An output the node did not curl last.
    const auto op = ringletNode();
    const auto previous = optest::evaluateOn(*op, before);
    const auto moved = optest::movedStrands(*before, {7}, {0.0f, 0.03f, 0.0f});
    // Equal in content but another object: the node recognises its last output by identity, so it
    // cannot tell that its memory fits this one.
    const auto copy = std::make_shared<const StrandSet>(*previous);
    EXPECT_FALSE(optest::evaluateIncrementallyOn(*op, moved, copy, optest::listed({7})).handled);
}

TEST(CurlClumps, NeedsTheClumpChannel) {
    // The straight strands have no clump channel. Coherence then fails with a message that names
    // the missing node instead of quietly curling the strands alone.
    EXPECT_EQ(optest::thrownMessage([] { curl(curltest::straightStrands(2, 5)); }),
              "Curl: coherence clump needs a Clump before it (no 'clumpId' channel to find the "
              "clumps)");
}

} // namespace
} // namespace velloran
