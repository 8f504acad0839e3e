/*
 * Checks the shared driver behind the strand deformers, both through real nodes and by calling it
 * with small callbacks. A full run deforms a copy of the input; an incremental run takes the
 * previous output and a list of changed strands and redoes just those. The central rule is that
 * both ways give the same bits. The other tests cover when an incremental run is declined, when
 * objects or arrays are passed on instead of copied, and that the thread count does not matter.
 */
#include "operators/deform/deformStrands.h"

#include "deformFixtures.h"
#include "graph/IncrementalInput.h"
#include "operatorFixtures.h"
#include "strands/detail/SharedArray.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::listed;
using optest::makeOperator;
using optest::Setting;

// A node of each strand deformer, set so that it moves the fixture's strands, with the
// mappable parameter it reads per strand (empty for none).
struct Deformer {
    const char* what;
    const char* type;
    std::vector<Setting> settings;
    const char* field;
};

// A new strand deformer that goes through the driver gains the tests that loop over this table by
// being added here. Its settings must really move the fixture's strands, or the first test stops
// at its check that something changed.
const std::vector<Deformer>& deformers() {
    static const std::vector<Deformer> all = {
        {"bend",
         "Bend",
         {{"angle", 40.0}, {"start", 0.2}, {"end", 0.8}, {"randomness", 0.5}},
         "angle"},
        {"gravity", "Gravity", {{"strength", 1.5}, {"stiffness", 0.5}}, "strength"},
        {"displace", "Displace", {{"distance", 0.2}}, "distance"},
        {"direction", "Direction", {{"inclination", 30.0}, {"inclinationRandom", 5.0}}, "strength"},
        {"transform strand",
         "Transform",
         {{"translate", Vec3f{0, 0.1f, 0}}, {"rotate", Vec3f{10, 20, 30}}, {"scaleRandom", 0.3}},
         "scale"},
        {"transform world",
         "Transform",
         {{"space", std::string("world")},
          {"rotate", Vec3f{0, 45, 0}},
          {"pivot", Vec3f{0.5f, 0, 0.5f}},
          {"rotateRandom", Vec3f{5, 0, 5}}},
         "scale"},
        {"restore even", "RestoreLength", {{"mode", std::string("even")}}, ""},
    };
    return all;
}

// Keeps one node and its scalp context together, so that the full and incremental runs of a test
// use the same parameters and the same scalp.
struct Runner {
    optest::ScalpContext scalp{optest::uvSquare()};
    std::unique_ptr<Operator> op;

    explicit Runner(const Deformer& d) : op(makeOperator(d.type, d.settings)) {}
    std::shared_ptr<const StrandSet> full(std::shared_ptr<const StrandSet> in) {
        return optest::evaluateOn(*op, std::move(in), &scalp.context);
    }
    optest::IncrementalRun incremental(std::shared_ptr<const StrandSet> in,
                                       std::shared_ptr<const StrandSet> previous,
                                       std::shared_ptr<const StrandChanges> changes,
                                       bool owns = false) {
        return optest::evaluateIncrementallyOn(*op, std::move(in), std::move(previous),
                                               std::move(changes), owns, &scalp.context);
    }
};

TEST(DeformStrands, AnIncrementalRunEqualsAFreshFullRunBitForBit) {
    // 100 copies make 400 strands, so the changed strands 3, 7 and 398 lie near both ends of the
    // set.
    const auto before = optest::manyFixtureStrands(100);
    const auto after = optest::movedStrands(*before, {3, 7, 398}, {0.01f, 0.02f, -0.01f});
    for (const Deformer& d : deformers()) {
        Runner runner(d);
        const auto previous = runner.full(before);
        // If the node handed its input straight on, the comparisons below would prove nothing.
        ASSERT_NE(previous, before) << d.what << " changes nothing";
        // The list is out of order and names 7 twice. Each listed strand must be redone from the
        // new input, not from its previous output, or the repeat would deform it a second time.
        const auto run = runner.incremental(after, previous, listed({7, 3, 7, 398}));
        ASSERT_TRUE(run.handled) << d.what;
        const auto fresh = runner.full(after);
        // The hash compares the whole output at once; the loop after it names the strand that
        // differs.
        EXPECT_EQ(run.output->contentHash(), fresh->contentHash()) << d.what;
        for (uint64_t i = 0; i < fresh->strandCount(); ++i)
            ASSERT_TRUE(optest::samePoints(*run.output, *fresh, i)) << d.what << " strand " << i;
        EXPECT_FALSE(run.changes.all) << d.what;
        // The list is passed on as it came, neither sorted nor freed of repeats.
        EXPECT_EQ(run.changes.strands, (std::vector<uint32_t>{7, 3, 7, 398})) << d.what;
        // Same address, not just equal values: arrays a deformer does not touch are shared with
        // the new input.
        EXPECT_EQ(run.output->ids.get().data(), after->ids.get().data()) << d.what;
        EXPECT_EQ(run.output->widths.get().data(), after->widths.get().data()) << d.what;
    }
}

TEST(DeformStrands, AnEmptyListHandsThePreviousOutputOn) {
    const auto input = optest::deformFixture();
    for (const Deformer& d : deformers()) {
        Runner runner(d);
        const auto previous = runner.full(input);
        const auto run = runner.incremental(input, previous, listed({}));
        ASSERT_TRUE(run.handled) << d.what;
        // The very same object is returned, so nothing was copied.
        EXPECT_EQ(run.output, previous) << d.what;
        EXPECT_TRUE(run.changes.nothingChanged()) << d.what;
    }
}

TEST(DeformStrands, DeclinesWhatItCannotRedoStrandByStrand) {
    const auto input = optest::deformFixture();
    const auto longer = optest::manyFixtureStrands(2);
    for (const Deformer& d : deformers()) {
        Runner runner(d);
        const auto previous = runner.full(input);
        // A default-made change record means that every strand changed, which leaves nothing to
        // reuse.
        EXPECT_FALSE(runner.incremental(input, previous, std::make_shared<StrandChanges>()).handled)
            << d.what << ": every strand";
        EXPECT_FALSE(runner.incremental(input, previous, nullptr).handled) << d.what << ": none";
        // The input has 8 strands but the previous output only 4, so strands cannot be matched by
        // index.
        EXPECT_FALSE(runner.incremental(longer, previous, listed({1})).handled)
            << d.what << ": other counts";
        // The fixture has strands 0 to 3, so index 4 is the first one out of range.
        EXPECT_FALSE(runner.incremental(input, previous, listed({4})).handled)
            << d.what << ": past the end";
        if (std::string(d.field).empty())
            continue;
        // A runner of its own, so that the mapped parameter does not carry over into the other
        // checks.
        Runner nonLocal(d);
        nonLocal.op->params().setField(d.field,
                                       std::make_shared<optest::IndexField>(9.0f, false, false));
        EXPECT_FALSE(nonLocal.incremental(input, nonLocal.full(input), listed({1})).handled)
            << d.what << ": a field that is not strand-local";
        // Changing one strand can change which is longest, and with it the value at strands that
        // are not in the list.
        Runner longest(d);
        longest.op->params().set(d.field,
                                 MapRef{MapSource::expression, "longest", 0, 0.0f, 1.0f, {}});
        EXPECT_FALSE(longest.incremental(input, longest.full(input), listed({1})).handled)
            << d.what << ": an expression reading the longest strand";
    }
}

TEST(DeformStrands, TakesOverThePointsOfAPreviousOutputHandedOverUnshared) {
    const auto input = optest::manyFixtureStrands(3);
    for (const Deformer& d : deformers()) {
        Runner runner(d);
        auto previous = runner.full(input);
        // The address is taken before the move below, which leaves previous empty.
        const Vec3f* previousPoints = previous->points.get().data();
        const uint64_t stolen = detail::stolenArrayCount();
        // Ownership is moved in with the flag set. A reference kept here would leave the array
        // shared, and its points could not be taken over.
        const auto run = runner.incremental(input, std::move(previous), listed({2}), true);
        ASSERT_TRUE(run.handled) << d.what;
        // Exactly one array is taken over, the points; the address check after it shows that it is
        // the previous output's own.
        EXPECT_EQ(detail::stolenArrayCount(), stolen + 1) << d.what;
        EXPECT_EQ(run.output->points.get().data(), previousPoints) << d.what;
    }
}

TEST(DeformStrands, WithNothingToDoPassesTheInputObjectOnOrDeclines) {
    const auto input = optest::deformFixture();
    const auto empty = std::make_shared<StrandSet>();
    PortValue output;
    StrandChanges changes;
    // Fails the test if it is called at all, which shows that the driver returns before reaching
    // any strand.
    const auto untouched = [](StrandSet&, uint64_t) { ADD_FAILURE() << "a strand was deformed"; };
    // The second argument says there is nothing to do; a full run then returns the input object
    // itself.
    EXPECT_TRUE(deformStrands(input, true, true, nullptr, output, nullptr, untouched));
    EXPECT_EQ(sharedInput<StrandSet>(output), input);
    // Here there is work to do but no strand to do it on, and the outcome is the same.
    EXPECT_TRUE(deformStrands(empty, false, true, nullptr, output, nullptr, untouched));
    EXPECT_EQ(sharedInput<StrandSet>(output), empty);
    IncrementalInput record;
    record.previous = PortValue{std::shared_ptr<const StrandSet>(input)};
    record.inputChanges = {listed({1})};
    // Even with a previous output and a valid list, an incremental call with nothing to do returns
    // false, leaving the caller to make a full run.
    EXPECT_FALSE(deformStrands(input, true, true, &record, output, &changes, untouched));
}

TEST(DeformStrands, NodesWithNothingToDoPassTheInputOnOrDecline) {
    const auto input = optest::deformFixture();
    // Each of these settings leaves strands where they are: a zero angle, a zero strength, and a
    // transform at its defaults.
    const Deformer idle[] = {{"bend 0", "Bend", {{"angle", 0.0}}, ""},
                             {"direction 0", "Direction", {{"strength", 0.0}}, ""},
                             {"transform defaults", "Transform", {}, ""}};
    for (const Deformer& d : idle) {
        Runner runner(d);
        // Compares pointers: a copy with equal points would fail.
        EXPECT_EQ(runner.full(input), input) << d.what;
        EXPECT_FALSE(runner.incremental(input, input, listed({1})).handled) << d.what;
    }
}

TEST(DeformStrands, AFullRunWritesAPrivateCopyAndLeavesUntouchedStrandsAsTheyCame) {
    const auto input = optest::deformFixture();
    PortValue output;
    ASSERT_TRUE(deformStrands(input, false, true, nullptr, output, nullptr,
                              [](StrandSet& strands, uint64_t s) {
                                  // Strand 2 has 5 points, so index 1 exists. The other three
                                  // strands are left alone to show that the copy keeps them as
                                  // they were.
                                  if (s == 2)
                                      strands.mutableStrandPoints(s)[1].x += 1.0f;
                              }));
    const auto out = sharedInput<StrandSet>(output);
    // The points must have storage of their own, or the edit would reach the shared input.
    EXPECT_NE(out->points.get().data(), input->points.get().data());
    EXPECT_EQ(out->strandPoints(2)[1].x, input->strandPoints(2)[1].x + 1.0f);
    for (const uint64_t s : {0u, 1u, 3u})
        EXPECT_TRUE(optest::samePoints(*out, *input, s)) << s;
    // Roots and channels keep the input's storage, so a full run pays for copying the points and
    // not for the rest.
    EXPECT_EQ(out->roots.get().data(), input->roots.get().data());
    EXPECT_EQ(out->strandChannels.at("tone").values.get().data(),
              input->strandChannels.at("tone").values.get().data());
}

TEST(DeformStrands, FullRunsGiveTheSameBitsAtOneAndAllThreads) {
    // 1200 strands, enough to give several threads work of their own.
    const auto input = optest::manyFixtureStrands(300);
    for (const Deformer& d : deformers()) {
        uint64_t hashes[2] = {};
        // A count of 0 stands for all threads and fills slot 1; the run on one thread fills slot
        // 0.
        for (const std::size_t threads : {1u, 0u}) {
            // Holds the thread count for this pass of the loop only, so the next pass can set its
            // own.
            const optest::ThreadCountScope scope(threads);
            Runner runner(d);
            hashes[threads == 0 ? 1 : 0] = runner.full(input)->contentHash();
        }
        EXPECT_EQ(hashes[0], hashes[1]) << d.what;
    }
}

} // namespace
} // namespace velloran
