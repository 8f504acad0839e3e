/*
 * Tests the Twist operator with its two sources for an axis: guides connected to the second input,
 * or the mean of a clump's core strands found through a channel of keys. UprightAxis provides
 * strands around a straight axis, for which the exact angle of every point can be computed, while
 * clumped builds sets with chosen keys for the second source. The last part covers incremental
 * evaluation, where twistAgain passes the previous output and the change records. A partial run
 * must equal a full one, and must be refused when strands that are not listed could be affected.
 */
#include "clumpFixtures.h"
#include "guides/GuideSet.h"
#include "operatorFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velloran {
namespace {

TEST(TwistOp, DeclaresItsParameterTable) {
    optest::expectParamSpecs(
        "Twist",
        {{.name = "turns",
          .defaultValue = 1.0,
          .description = "Turns around the axis per unit of its length; negative turns the other "
                         "way (mappable)",
          .unit = "perLength",
          .softMin = -2.0,
          .softMax = 2.0},
         {.name = "profile",
          .defaultValue = Ramp(1.0f),
          .description = "How much of the twist along the length, root to tip"},
         {.name = "clumpChannel",
          .defaultValue = std::string("clumpId"),
          .description = "With nothing on the axes input: strands sharing this channel (a "
                         "Clump's clumpChannel) twist around their core strands' mean (those "
                         "every preview holds). Unused while axes are connected",
          .advanced = true,
          .channel = ParamChannel::reads}});
}

// One axis straight up the z axis, 1.25 long, and strands rising beside it as long as it.
struct UprightAxis {
    // The axis is 5 segments of 0.25 and the strands below are 10 of 0.125, so both are 1.25 long
    // and point k of a strand lies beside the share k / 10 of the axis.
    std::shared_ptr<const GuideSet> axes = [] {
        auto set = std::make_shared<GuideSet>();
        set->addGuide(1, optest::straightUp({}, 6, 0.25f));
        set->addGuide(2, {{40.0f, 0.0f, 0.0f}}); // one point: ignored
        return std::shared_ptr<const GuideSet>(set);
    }();
    // Indices 0 to 3 stand on a circle of radius 0.5 around the axis, far enough out for a turn to
    // show. Index 4, with id 9, has a single point and is expected to stay as it is.
    std::shared_ptr<StrandSet> strands = [] {
        auto set = std::make_shared<StrandSet>();
        for (int i = 0; i < 4; ++i)
            set->addStrand(
                i,
                optest::straightUp({0.5f * std::cos(1.3f * i), 0.5f * std::sin(1.3f * i), 0.0f}, 11,
                                   0.125f),
                {}, {});
        set->addStrand(9, {{0.3f, 0.0f, 0.0f}}, {}, {});
        return set;
    }();

    // Uses the fixture's own strands when no input is given. The order of the ports matters:
    // strands first, then axes.
    std::shared_ptr<const StrandSet> twist(Operator& op,
                                           std::shared_ptr<const StrandSet> input = {}) {
        EvalContext context;
        return sharedInput<StrandSet>(
            op.evaluate(context, {PortValue{input ? input : strands}, PortValue{axes}}));
    }
};

// p turned by `angle` radians about the z axis.
Vec3f turnedAboutZ(const Vec3f& p, double angle) {
    // A positive angle turns x towards y, so (1, 0) at a quarter turn becomes (0, 1). Sine and
    // cosine are taken in double to keep the reference more exact than the result it judges.
    const auto c = static_cast<float>(std::cos(angle));
    const auto s = static_cast<float>(std::sin(angle));
    return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}

Ramp linearRamp(float tip) {
    Ramp ramp;
    // Rises from 0 at the root to tip at the end, so with a tip of 0.5 the weight halfway along is
    // 0.25. The linear flag matters, as the expected weights in the tests are plain products of
    // the share.
    ramp.keys = {{0.0f, 0.0f}, {1.0f, tip}};
    ramp.linear = true;
    return ramp;
}

TEST(TwistOp, TurnsEachPointByItsShareOfTheTurnsAlongTheAxis) {
    struct Case {
        double turns;
        Ramp profile;
        // The profile's weight at share f.
        double (*weight)(double f);
    };
    const Case cases[] = {
        {1.0, Ramp(1.0f), [](double) { return 1.0; }},
        {-1.0, Ramp(1.0f), [](double) { return 1.0; }},
        {0.3, Ramp(1.0f), [](double) { return 1.0; }},
        {1.0, linearRamp(1.0f), [](double f) { return f; }},
        {2.0, linearRamp(0.5f), [](double f) { return 0.5 * f; }},
    };
    for (const Case& c : cases) {
        UprightAxis f;
        auto op = optest::makeOperator("Twist");
        op->params().set("turns", c.turns);
        op->params().set("profile", c.profile);
        const auto out = f.twist(*op);
        for (uint64_t i = 0; i < 4; ++i) {
            // At share 0 the angle is 0 whatever the turns and profile are, so the root can be
            // compared exactly.
            EXPECT_EQ(out->strandPoints(i)[0], f.strands->strandPoints(i)[0]) << "the root stays";
            for (int k = 1; k < 11; ++k) {
                const double share = k / 10.0;
                // The profile scales the angle reached at a point; it is not summed up along the
                // strand. With 1 turn and a flat profile, point 5 turns 0.5 * 1.25 = 0.625 of a
                // circle, or 225 degrees. The rising profile weighs that by another 0.5, which
                // leaves 112.5 degrees.
                const double angle =
                    c.weight(share) * share * c.turns * 2.0 * std::numbers::pi * 1.25;
                const Vec3f want = turnedAboutZ(f.strands->strandPoints(i)[k], angle);
                const Vec3f& got = out->strandPoints(i)[k];
                // The tolerance covers float rounding, as the reference angle is worked out in
                // double.
                EXPECT_NEAR(got.x, want.x, 2e-5f) << c.turns << " strand " << i << " point " << k;
                EXPECT_NEAR(got.y, want.y, 2e-5f) << c.turns << " strand " << i << " point " << k;
                EXPECT_NEAR(got.z, want.z, 2e-5f);
            }
        }
        EXPECT_TRUE(optest::samePoints(*out, *f.strands, 4)) << "a strand of one point";
    }
}

TEST(TwistOp, LeavesStrandsAloneWithoutTurnsOrUsableAxes) {
    UprightAxis f;
    auto still = optest::makeOperator("Twist");
    still->params().set("turns", 0.0);
    // Compares values, so this does not ask for the same object back, unlike the case of an
    // unusable axis below.
    EXPECT_EQ(f.twist(*still)->points.get(), f.strands->points.get());

    auto op = optest::makeOperator("Twist");
    // A guide of one point has neither length nor direction, so there is nothing to turn about and
    // the input comes back as the same object.
    auto onePoint = std::make_shared<GuideSet>();
    onePoint->addGuide(3, {{0.0f, 0.0f, 0.0f}});
    EvalContext context;
    const std::shared_ptr<const StrandSet> input = f.strands;
    EXPECT_EQ(
        sharedInput<StrandSet>(op->evaluate(
            context, {PortValue{input}, PortValue{std::shared_ptr<const GuideSet>(onePoint)}})),
        input);
    auto empty = std::make_shared<const StrandSet>();
    // No axes are connected and the set has no clump channel, yet nothing is thrown: the empty set
    // is passed on before the operator asks for an axis.
    EXPECT_EQ(sharedInput<StrandSet>(op->evaluate(context, {PortValue{empty}})), empty);
}

// Strands in clumps named by "clumpId": each rises 0.75 from its root in 7 points.
std::shared_ptr<StrandSet> clumped(const std::vector<std::pair<Vec3f, float>>& strands) {
    auto set = std::make_shared<StrandSet>();
    std::vector<float> keys;
    for (const auto& [root, key] : strands) {
        // The id is the number of strands already in the set, so ids and indices are the same
        // here.
        set->addStrand(set->strandCount(), optest::straightUp(root, 7, 0.125f), {}, {});
        keys.push_back(key);
    }
    // Replaces the channel's whole list, so keys must hold one entry per strand, in the order in
    // which they were added.
    set->addStrandChannel("clumpId", -1.0f) = keys;
    return set;
}

// Leaves the axes input unconnected, which is what makes the operator look for its axis in the
// "clumpId" channel.
std::shared_ptr<const StrandSet> twistClumps(const std::shared_ptr<const StrandSet>& strands) {
    auto op = optest::makeOperator("Twist");
    return optest::evaluateOn(*op, strands);
}

TEST(TwistOp, TwistsAClumpAroundTheMeanOfItsCoreStrandsByRoundedKey) {
    // Keys 2.4 and 1.6 both round to 2: the two strands share the axis between them.
    const auto strands = clumped({{{0.5f, 0.0f, 0.0f}, 2.4f},
                                  {{-0.5f, 0.0f, 0.0f}, 1.6f},
                                  {{3.0f, 0.0f, 0.0f}, 2.0f},
                                  {{9.0f, 0.0f, 0.0f}, 7.0f}});
    // Strands 2 and 3 drop to 0.2 and no longer count as core. The axis of clump 2 is then the
    // mean of x = 0.5 and x = -0.5, which is 0. If strand 2 counted too, the mean would be (0.5 -
    // 0.5 + 3) / 3 = 1, and the symmetry checked below would be lost.
    auto preview = std::make_shared<StrandSet>(*strands);
    std::vector<float>& inPreview = preview->addStrandChannel("_preview", 1.0f);
    inPreview[2] = 0.2f;
    inPreview[3] = 0.2f;
    const auto out = twistClumps(preview);
    const Vec3f a = out->strandPoints(0)[6];
    const Vec3f b = out->strandPoints(1)[6];
    // The strands are 0.75 long and the default is one turn per unit, so a tip goes through 270
    // degrees and ends about 0.5 away in y.
    EXPECT_GT(std::fabs(a.y), 0.1f) << "turned about the shared axis";
    // Two strands on opposite sides stay mirror images of each other only if they turn about the
    // middle between them.
    EXPECT_NEAR(a.x, -b.x, 1e-5f) << "about the axis between them";
    EXPECT_NEAR(a.y, -b.y, 1e-5f);
    // Strand 2 carries key 2 as well, so it follows the clump's axis although it had no part in
    // placing it.
    EXPECT_FALSE(optest::samePoints(*out, *strands, 2)) << "twists without shaping the axis";
    // Clump 7 has only a strand that is not core, so it has no axis and the strand stays.
    EXPECT_TRUE(optest::samePoints(*out, *strands, 3)) << "a clump without core strands";
}

TEST(TwistOp, LeavesStrandsOfNoClumpAlone) {
    const float nan = std::nanf("");
    // The strands of a rejected key come in pairs, because a strand alone in its clump would lie
    // on its own axis and hardly show a turn. 1e30 and -1e30 are beyond any 64-bit integer, so
    // they have to be sorted out before a key is converted. The last pair, with key 5, is a valid
    // clump.
    const auto strands = clumped({{{0.5f, 0.0f, 0.0f}, -1.0f},
                                  {{-0.5f, 0.0f, 0.0f}, -1.0f},
                                  {{0.0f, 0.5f, 0.0f}, nan},
                                  {{0.0f, -0.5f, 0.0f}, nan},
                                  {{1.0f, 0.5f, 0.0f}, 1e30f},
                                  {{1.0f, -0.5f, 0.0f}, -1e30f},
                                  {{4.5f, 0.0f, 0.0f}, 5.0f},
                                  {{5.5f, 0.0f, 0.0f}, 5.0f}});
    const auto out = twistClumps(strands);
    for (uint64_t i = 0; i < 6; ++i)
        EXPECT_TRUE(optest::samePoints(*out, *strands, i)) << "strand " << i;
    // Shows that the twist did run, since otherwise the loop above would pass for an operator that
    // does nothing.
    EXPECT_FALSE(optest::samePoints(*out, *strands, 6));
}

TEST(TwistOp, AsksForAxesOrAClumpChannel) {
    auto strands = optest::wavyStrands(3, 4);
    auto op = optest::makeOperator("Twist");
    // Names a channel the strands do not have. The message must quote the name that was set and
    // not the default one.
    op->params().set("clumpChannel", std::string("lockId"));
    EXPECT_EQ(optest::thrownMessage([&] { optest::evaluateOn(*op, strands); }),
              "Twist: connect axes (guides), or put a Clump before it (no 'lockId' channel to "
              "find the clumps)");
    EXPECT_EQ(optest::thrownMessage([&] {
                  EvalContext context;
                  // With no inputs at all, the missing strands are reported before the missing
                  // axes.
                  op->evaluate(context, {});
              }),
              "Twist: strands input not connected");
}

// One incremental call with axes on input 1 and these change records.
optest::IncrementalRun twistAgain(Operator& op, const UprightAxis& f,
                                  std::shared_ptr<const StrandSet> input,
                                  std::shared_ptr<const StrandSet> previous,
                                  std::vector<std::shared_ptr<const StrandChanges>> changes,
                                  bool withAxes = true) {
    EvalContext context;
    IncrementalInput record;
    record.previous = std::move(previous);
    // Records go by input, entry 0 for the strands and entry 1 for the axes, and the list may be
    // shorter than the inputs.
    record.inputChanges = std::move(changes);
    PortValue output;
    optest::IncrementalRun run;
    std::vector<PortValue> inputs = {PortValue{std::move(input)}};
    if (withAxes)
        inputs.push_back(PortValue{f.axes});
    // handled tells whether the operator accepted the partial run. Callers look at the output and
    // changes only after checking it.
    run.handled = op.evaluateIncremental(context, inputs, record, output, run.changes);
    run.output = sharedInput<StrandSet>(output);
    return run;
}

TEST(TwistOp, RedoesJustTheListedStrandsWhileTheAxesStay) {
    UprightAxis f;
    auto op = optest::makeOperator("Twist");
    // A full run serves as the previous result, from which the strands that are not listed are
    // taken over.
    const auto previous = f.twist(*op);
    const auto input = optest::movedStrands(*f.strands, {1, 3}, {0.0f, 0.1f, 0.0f});
    // Out of order and with 3 twice, so the operator may not count on a sorted list without
    // repeats.
    const auto changes = optest::listed({3, 1, 3});
    const optest::IncrementalRun run =
        twistAgain(*op, f, input, previous, {changes, noStrandChanges()});
    ASSERT_TRUE(run.handled);
    EXPECT_EQ(run.changes.strands, changes->strands) << "input 0's record, as it came";
    // The partial result must equal a full run on the moved input exactly, otherwise a groom would
    // depend on the way it was edited.
    EXPECT_EQ(run.output->points.get(), f.twist(*op, input)->points.get());
    for (const uint64_t i : {0, 2, 4})
        EXPECT_TRUE(optest::samePoints(*run.output, *previous, i)) << "strand " << i;

    // An empty list means that no strand changed. The previous output then comes back as the same
    // object and nothing is reported downstream.
    const optest::IncrementalRun none =
        twistAgain(*op, f, f.strands, previous, {optest::listed({}), noStrandChanges()});
    ASSERT_TRUE(none.handled);
    EXPECT_EQ(none.output, previous);
    EXPECT_TRUE(none.changes.nothingChanged());
}

TEST(TwistOp, RefusesToRunIncrementallyWhenTheAxesMayHaveChanged) {
    UprightAxis f;
    auto op = optest::makeOperator("Twist");
    const auto previous = f.twist(*op);
    const auto changes = optest::listed({1});
    // Each case pairs the change records with whether axes are connected, and every one has to be
    // refused.
    struct Case {
        std::string what;
        std::vector<std::shared_ptr<const StrandChanges>> changes;
        bool withAxes;
    };
    // A changed axis can move any strand, so the axes' record has to be there and say that nothing
    // changed. A null entry means the change is unknown and a missing one is treated alike. A
    // default StrandChanges stands for all strands, which leaves nothing to reuse.
    const Case cases[] = {
        {"changed axes", {changes, optest::listed({0})}, true},
        {"axes of unknown change", {changes, nullptr}, true},
        {"no record for the axes", {changes}, true},
        {"no axes", {changes, noStrandChanges()}, false},
        {"every strand changed",
         {std::make_shared<const StrandChanges>(), noStrandChanges()},
         true},
    };
    for (const Case& c : cases) {
        auto clumps = std::make_shared<StrandSet>(*f.strands);
        // Puts every strand into clump 1, so the case without axes has a clump to twist around and
        // could run in full. It is refused because moving one core strand shifts the mean axis for
        // its whole clump.
        clumps->addStrandChannel("clumpId", 1.0f);
        EXPECT_FALSE(twistAgain(*op, f, clumps, previous, c.changes, c.withAxes).handled) << c.what;
    }
    // The records here are ones the operator accepts with a constant, so the field on turns is the
    // only reason left to refuse. When a strand's turns depend on others, redoing just the listed
    // ones could leave the rest out of date.
    op->params().setField("turns", std::make_shared<optest::IndexField>(10.0f, false, false));
    EXPECT_FALSE(twistAgain(*op, f, f.strands, previous, {changes, noStrandChanges()}).handled)
        << "turns that depend on other strands";
}

} // namespace
} // namespace velloran
