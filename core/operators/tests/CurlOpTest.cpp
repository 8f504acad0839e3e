/*
 * Runs the Curl operator as a graph would and checks its declaration, its curl shapes, its status
 * notes and its incremental runs. Most tests build an operator from a short parameter list,
 * evaluate it on generated strands and look at the offsets from the input points. The incremental
 * tests evaluate once to get a previous output, move or stretch some strands, and expect either
 * the bits of a full run or a declined run. The batch tests repeat this with strands of very
 * different point counts, at several thread counts.
 */
#include "curlFixtures.h"
#include "graph/OperatorRegistry.h"
#include "strands/StrandFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velloran {
namespace {

// The registry entry and a fresh operator are checked separately: the entry carries the category,
// description, keywords and label, the operator its role, version, ports and the graph inputs it
// reads.
TEST(CurlOp, RegistersWithItsEntryAndPorts) {
    const OperatorInfo* info = OperatorRegistry::instance().find("Curl");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->category, "look");
    EXPECT_EQ(info->description, "Helical curls around each strand.");
    EXPECT_EQ(info->keywords, "coil wave helix kinky afro");
    EXPECT_EQ(info->label, "");
    const auto op = optest::makeOperator("Curl");
    EXPECT_EQ(op->role(), "look");
    EXPECT_EQ(op->latestVersion(), 1);
    EXPECT_EQ(op->graphInputsRead(), std::vector<std::string>{"scalp"});
    EXPECT_TRUE(op->channelsWritten().empty());
    ASSERT_EQ(op->inputs().size(), 1u);
    EXPECT_EQ(op->inputs()[0].name, "strands");
    EXPECT_EQ(op->inputs()[0].type, PortType::Curves);
    EXPECT_EQ(op->output().name, "out");
    EXPECT_EQ(op->output().type, PortType::Curves);
}

// The whole table is spelled out, so changing a default, a range, a description or a show rule in
// the operator has to be matched here.
TEST(CurlOp, DeclaresItsParameterTable) {
    // The default radius profile: it rises from 0 to 1 over the first quarter of the length and
    // holds 1 to the tip. The frequency profile's default, in contrast, is a flat 1.
    Ramp easedIn;
    easedIn.keys = {{0.0f, 0.0f}, {0.25f, 1.0f}, {1.0f, 1.0f}};
    optest::expectParamSpecs(
        "Curl",
        {{.name = "radius",
          .defaultValue = 0.5,
          .description = "Curl radius, scene units (mappable, per point); a coil's is coilWidths",
          .unit = "length",
          .softMin = 0.0,
          .softMax = 2.0,
          .showRule = {"shape", {"helix", "wave", "zigzag"}}},
         {.name = "frequency",
          .defaultValue = 0.4,
          .description = "Turns per unit of length",
          .unit = "perLength",
          .softMin = 0.0,
          .softMax = 2.0},
         {.name = "frequencyProfile",
          .defaultValue = Ramp(1.0f),
          .description = "Frequency along the length, root to tip, a share of frequency (the "
                         "tightest): curls loosening or tightening toward the tip"},
         {.name = "randomness",
          .defaultValue = 0.3,
          .description = "Per-strand variation of radius and frequency, 0-1",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "spacingRandom",
          .defaultValue = 0.0,
          .description = "Smooth random variation of the spacing along each strand (each "
                         "clump's with coherence clump), 0-1: the frequency varies by up to this "
                         "share every turn or two",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "profile",
          .defaultValue = easedIn,
          .description = "Radius along the length, root to tip (eased in from 0 at the root "
                         "over the first quarter turn)"},
         {.name = "shape",
          .defaultValue = std::string("helix"),
          .description = "helix: around the strand; wave: a planar sine; zigzag: sharp planar "
                         "kinks (kinky hair); coil: a tight helix coilWidths strand widths "
                         "across (coily hair)",
          .choices = {"helix", "wave", "zigzag", "coil"}},
         {.name = "coilWidths",
          .defaultValue = 3.0,
          .description = "Coil: its radius in strand widths at each point (the widths the "
                         "strands carry: put a Width node before it)",
          .softMin = 0.0,
          .softMax = 10.0,
          .showRule = {"shape", {"coil"}}},
         {.name = "phase",
          .defaultValue = 0.0,
          .description = "Where along a turn every curl starts, in turns (0-1)",
          .unit = "turns",
          .softMin = 0.0,
          .softMax = 1.0},
         {.name = "phaseRandom",
          .defaultValue = 1.0,
          .description = "How much of a turn each strand's (or clump's) start varies at "
                         "random, 0-1",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "coherence",
          .defaultValue = std::string("strand"),
          .description = "strand: each strand curls on its own; clump: the strands of a clump "
                         "curl together around its middle, with one phase, frequency and plane "
                         "(ringlets; after a Clump)",
          .choices = {"strand", "clump"}},
         {.name = "clumpChannel",
          .defaultValue = std::string("clumpId"),
          .description = "Coherence clump: the channel naming each strand's clump (Clump "
                         "writes clumpId)",
          .advanced = true,
          .channel = ParamChannel::reads,
          .showRule = {"coherence", {"clump"}}},
         {.name = "weight",
          .defaultValue = 0.0,
          .description =
              "How much each part of a curl stretches under the hair hanging below it, 0 or "
              "more: its turns spread apart where more turns hang below them along "
              "weightDirection (loose at the root, tight at the tip; long ringlets more than "
              "short curls, hair lying across it or pointing up barely), each turn keeping its "
              "length, so the radius narrows (an overstretched curl goes straight). 0: none; 1: "
              "10 turns hanging straight below a point double its spacing",
          .hardMin = 0.0,
          .hardMax = 10.0,
          .softMin = 0.0,
          .softMax = 2.0},
         {.name = "weightDirection",
          .defaultValue = Vec3f{0.0f, -1.0f, 0.0f},
          .description = "The way the weight pulls (world space): curls stretch where the "
                         "strands hang along it",
          .worldDirection = true},
         {.name = "tolerance",
          .defaultValue = 0.5,
          .description =
              "How far a straight segment may stray from the round curl, a share of its radius: "
              "where the points coming in are too few a turn for it, Curl adds points (0.5: 3 a "
              "turn, so no curl aliases into another; 0.3: 4; 0.1: 7; 0.03: 13; a zigzag gets "
              "its kinks). 0: only the points coming in. Points added take the GPU preview off "
              "this node: more Resample segments keep it",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .softMin = 0.0,
          .softMax = 0.5,
          .advanced = true,
          .animatable = false},
         {.name = "maxSegments",
          .defaultValue = 256LL,
          .description = "The most segments a strand may have with the points Curl adds",
          .hardMin = 1.0,
          .hardMax = 4096.0,
          .softMin = 16.0,
          .softMax = 1024.0,
          .advanced = true,
          .animatable = false},
         {.name = "seed",
          .defaultValue = 0LL,
          .description = "Random seed",
          .advanced = true,
          .animatable = false}});
}

// Each case pairs strands and parameters with the full note expected after a run. The texts are
// built from shared pieces because the singular and plural notes differ only in their first words
// and in "it" or "them".
TEST(CurlOp, NotesUnsetCoilWidthsAndTheStrandsThatGainedPoints) {
    const std::string coil = "coil reads the strands' widths, and these have none set (1 "
                             "everywhere): put a Width node before it";
    const std::string gained = " too few points a turn for the tolerance, so Curl added points "
                               "to ";
    const std::string advice = " and the GPU preview leaves this node out: give the strands more "
                               "points before Curl (more Resample segments)";
    // Unset here means a widths array that is present but holds 1 at every point. Strands with no
    // widths array at all are another case, which gives no note for a coil.
    auto unset = curltest::straightStrands(2, 20);
    std::fill(unset->widths.mutate(unset->arrayMutex).begin(),
              unset->widths.mutate(unset->arrayMutex).end(), 1.0f);
    struct Case {
        std::string what;
        std::shared_ptr<const StrandSet> strands;
        std::vector<std::pair<std::string, ParamValue>> params;
        std::string note;
    };
    const Case cases[] = {
        {"nothing to say", curltest::straightStrands(2, 20), {}, ""},
        {"no strands", std::make_shared<const StrandSet>(), {}, ""},
        {"one strand refined",
         curltest::straightStrands(1, 3),
         {{"frequency", 3.0}},
         "1 strand has" + gained + "it" + advice},
        {"two strands refined",
         curltest::straightStrands(2, 3),
         {{"frequency", 3.0}},
         "2 strands have" + gained + "them" + advice},
        {"coil widths unset", unset, {{"shape", std::string("coil")}}, coil},
        {"both",
         unset,
         {{"shape", std::string("coil")}, {"frequency", 30.0}},
         coil + "; 2 strands have" + gained + "them" + advice},
    };
    for (const Case& c : cases) {
        const auto op = curltest::curlNode(c.params);
        // The evaluation comes first because the note describes what that run did, such as how
        // many strands gained points; the same operator is then asked for it.
        const auto out = optest::evaluateOn(*op, c.strands);
        ASSERT_NE(out, nullptr) << c.what;
        EXPECT_EQ(op->statusNote(EvalContext{}), c.note) << c.what;
    }
    // A single empty port value stands for an unconnected input. Evaluating it throws, and the
    // message starts with the operator's name.
    EXPECT_EQ(optest::thrownMessage([] {
                  EvalContext context;
                  curltest::curlNode({})->evaluate(context, {PortValue{}});
              }),
              "Curl: strands input not connected");
}

// Fixes the frame convention on a straight strand along z: phase 0 points along the normal, a
// quarter turn along the binormal, and the binormal is tangent cross normal.
TEST(CurlOp, CurlsAboutTheFramesFromThePhase) {
    const auto strands = curltest::straightStrands(1, 17);
    const Vec3f normal = anyPerpendicular({0, 0, 1});
    const Vec3f binormal = cross(Vec3f{0, 0, 1}, normal);
    // Zero randomness and phaseRandom remove the variation between strands, and zero frequency
    // leaves the phase alone to set the direction. The flat profile replaces the default eased
    // one, so the only easing left to measure is the operator's own.
    const std::vector<std::pair<std::string, ParamValue>> still = {
        {"frequency", 0.0}, {"randomness", 0.0}, {"phaseRandom", 0.0}, {"profile", Ramp(1.0f)}};
    // No turns: every point moves along one frame direction, easing in over the first quarter.
    for (const auto& [phase, direction] :
         {std::pair<double, Vec3f>{0.0, normal}, std::pair<double, Vec3f>{0.25, binormal}}) {
        auto params = still;
        params.emplace_back("phase", phase);
        const auto out = optest::evaluateOn(*curltest::curlNode(params), strands);
        const std::vector<Vec3f> d = curltest::offsets(*out, *strands, 0);
        for (std::size_t j = 0; j < d.size(); ++j) {
            const float u = static_cast<float>(j) / 16.0f;
            // The expected easing is a smoothstep over the first quarter of the length. Point 2 of
            // 17 has u = 0.125 and b = 0.5, which gives half of the default radius 0.5, so 0.25;
            // from point 4 on, b is 1 and the radius stays 0.5.
            const float b = std::min(1.0f, 4.0f * u);
            const float radius = 0.5f * b * b * (3.0f - 2.0f * b);
            EXPECT_NEAR(dot(d[j], direction), radius, 1e-5f) << phase << ", " << j;
            // The full length must equal the part along the expected direction, so nothing is left
            // over sideways or along the strand.
            EXPECT_NEAR(length(d[j]), radius, 1e-5f) << phase << ", " << j;
        }
    }
    // A negative frequency turns the other way.
    const std::vector<std::pair<std::string, ParamValue>> turning = {
        {"randomness", 0.0}, {"phaseRandom", 0.0}, {"tolerance", 0.0}};
    auto forward = turning;
    forward.emplace_back("frequency", 1.3);
    auto backward = turning;
    backward.emplace_back("frequency", -1.3);
    const auto a =
        curltest::offsets(*optest::evaluateOn(*curltest::curlNode(forward), strands), *strands, 0);
    const auto b =
        curltest::offsets(*optest::evaluateOn(*curltest::curlNode(backward), strands), *strands, 0);
    // Keeps the largest binormal offset seen, because the mirror check below would also pass if
    // both runs had no binormal offset at all.
    float turned = 0.0f;
    for (std::size_t j = 0; j < a.size(); ++j) {
        // Reversing the turn leaves the cosine part along the normal as it is and flips the sign
        // of the sine part along the binormal.
        EXPECT_NEAR(dot(a[j], normal), dot(b[j], normal), 1e-5f) << j;
        EXPECT_NEAR(dot(a[j], binormal), -dot(b[j], binormal), 1e-5f) << j;
        turned = std::max(turned, std::fabs(dot(a[j], binormal)));
    }
    EXPECT_GT(turned, 0.1f);
}

// With frequency 0, no randomness and a flat profile, the tip lies exactly one coil radius from
// its input point, well past the easing at the root. That makes the radius readable from a single
// point.
TEST(CurlOp, TakesACoilsRadiusFromTheWidths) {
    const std::vector<std::pair<std::string, ParamValue>> coil = {
        {"shape", std::string("coil")}, {"frequency", 0.0},      {"randomness", 0.0},
        {"phaseRandom", 0.0},           {"profile", Ramp(1.0f)}, {"coilWidths", 4.0}};
    const auto widths = curltest::straightStrands(1, 9);
    const auto op = curltest::curlNode(coil);
    const auto out = optest::evaluateOn(*op, widths);
    // 4 strand widths come to 0.04, the fixture's strands being 0.01 wide.
    EXPECT_NEAR(length(out->strandPoints(0)[8] - widths->strandPoints(0)[8]), 0.04f, 1e-6f);
    EXPECT_EQ(op->statusNote(EvalContext{}), "");
    // Without widths the radius is coilWidths itself, and nothing is said.
    auto bare = std::make_shared<StrandSet>(*widths);
    // Works on a copy, since the first strands are shared with the earlier run. Dropping the array
    // makes the radius 4 scene units, as if each width were 1, but unlike an array filled with 1
    // it brings no note.
    bare->widths.reset();
    const auto noWidths = optest::evaluateOn(*op, bare);
    EXPECT_NEAR(length(noWidths->strandPoints(0)[8] - bare->strandPoints(0)[8]), 4.0f, 1e-5f);
    EXPECT_EQ(op->statusNote(EvalContext{}), "");
}

// Compares three weights on the same strand by the length of their offsets, not their direction:
// stretched turns spread apart, so the same point sits at another angle of its turn.
TEST(CurlOp, StretchesCurlsUnderTheirWeightUntilTheyGoStraight) {
    // Hanging down along the weight's pull, 8 turns.
    const auto hanging = curltest::straightStrands(1, 160, 4.0f, {0, -1, 0});
    // Tolerance 0 again keeps the points as they came, here 160 of them or about 20 a turn, so
    // that index j means the same place in all three runs.
    const std::vector<std::pair<std::string, ParamValue>> base = {
        {"frequency", 2.0}, {"randomness", 0.0}, {"radius", 0.3}, {"tolerance", 0.0}};
    auto light = base;
    light.emplace_back("weight", 0.0);
    auto heavy = base;
    heavy.emplace_back("weight", 1.0);
    auto overloaded = base;
    overloaded.emplace_back("weight", 10.0);
    const auto free =
        curltest::offsets(*optest::evaluateOn(*curltest::curlNode(light), hanging), *hanging, 0);
    const auto pulled =
        curltest::offsets(*optest::evaluateOn(*curltest::curlNode(heavy), hanging), *hanging, 0);
    const auto straight = curltest::offsets(
        *optest::evaluateOn(*curltest::curlNode(overloaded), hanging), *hanging, 0);
    // Near the root, where most turns hang below, the radius narrows; near the tip it stays.
    for (std::size_t j = 40; j < 60; ++j) {
        EXPECT_LT(length(pulled[j]), length(free[j]) * 0.99f) << j;
        // With radius 0.3 and frequency 2 a curl has about 3.77 units of circumference per unit of
        // length. By the formula in the plan tests the radius reaches 0 once the stretch passes
        // about 3.9, and weight 10 takes these points beyond that.
        EXPECT_NEAR(length(straight[j]), 0.0f, 1e-6f) << j;
    }
    // Nothing hangs below the tip, so its turns are not stretched and its radius stays that of the
    // weightless curl.
    EXPECT_NEAR(length(pulled[159]), length(free[159]), 1e-3f);
}

// An incremental run gets the moved input, the previous output and a list of changed strands. It
// must end up with the content hash of a full run over the moved input.
TEST(CurlOp, RecurlsTheListedStrandsAloneWhileTheirPointCountsHold) {
    const auto before = optest::wavyStrands(40, 9);
    const auto moved = optest::movedStrands(*before, {3, 17, 30}, {0.0f, 0.02f, 0.01f});
    // The two frequencies cover both layouts: at 0.4 the output keeps the input's point count, at
    // 3.0 the refined strands make it larger.
    for (const double frequency : {0.4, 3.0}) {
        const auto op = curltest::curlNode({{"frequency", frequency}});
        const auto previous = optest::evaluateOn(*op, before);
        // Guards the premise: if the low frequency also added points, or the high one did not, the
        // loop would test one layout twice.
        ASSERT_EQ(previous->points.get().size() > before->points.get().size(), frequency > 1.0);
        const auto expected = optest::evaluateOn(*op, moved);
        for (const bool owns : {false, true}) {
            // When the run may take over the previous points it gets a copy of its own, because
            // previous is used again by the next pass and by the unchanged case.
            const auto held = owns ? std::make_shared<const StrandSet>(*previous) : previous;
            // The list is out of order and names strand 3 twice. Neither may disturb the result,
            // and the reported changes repeat the list exactly as it was given.
            const auto run = optest::evaluateIncrementallyOn(*op, moved, held,
                                                             optest::listed({30, 3, 17, 3}), owns);
            ASSERT_TRUE(run.handled) << frequency;
            EXPECT_EQ(run.output->contentHash(), expected->contentHash()) << frequency << owns;
            EXPECT_EQ(run.changes.strands, (std::vector<uint32_t>{30, 3, 17, 3}));
        }
        const auto unchanged =
            optest::evaluateIncrementallyOn(*op, before, previous, optest::listed({}));
        ASSERT_TRUE(unchanged.handled);
        // Compares pointers: with nothing listed the previous output itself comes back, not an
        // equal copy.
        EXPECT_EQ(unchanged.output, previous);
    }
    // A listed strand that now needs another point count declines.
    const auto op = curltest::curlNode({{"frequency", 3.0}});
    const auto previous = optest::evaluateOn(*op, before);
    // Scales strand 5 to four times its size about its first point. At 3 turns per unit of length
    // it then holds more turns and needs more points than its place in the previous output has.
    auto stretched = std::make_shared<StrandSet>(*before);
    // The first point maps onto itself, so it can serve as the fixed centre while the loop
    // overwrites the strand in place.
    Vec3f* p = stretched->mutableStrandPoints(5);
    for (uint64_t j = 0; j < 9; ++j)
        p[j] = p[0] + (p[j] - p[0]) * 4.0f;
    EXPECT_FALSE(
        optest::evaluateIncrementallyOn(*op, stretched, previous, optest::listed({5})).handled);
    // A null list means that the changed strands are not known, which differs from an empty list:
    // the run declines.
    EXPECT_FALSE(optest::evaluateIncrementallyOn(*op, before, previous, nullptr).handled);
    // With clump coherence strands curl together around a shared middle, so even an empty list is
    // declined.
    const auto clumped = curltest::curlNode({{"coherence", std::string("clump")}});
    EXPECT_FALSE(
        optest::evaluateIncrementallyOn(*clumped, before, before, optest::listed({})).handled);
}

// Bent strands of many point counts (one point, two, fewer and more than a plan's 32 samples, a
// repeated point), so that strands curled side by side in one batch differ in every way.
std::shared_ptr<StrandSet> mixedStrands() {
    // 19 strands, 309 points in all. Points are spaced 1/16 apart in t, so a strand's length grows
    // with its count: 17 points reach t = 1, 64 points nearly 4. Counts of 31, 33 and 40 sit close
    // around the 32 samples of a plan.
    const uint64_t counts[] = {17, 1, 2, 40, 3, 17, 33, 5, 17, 2, 64, 9, 17, 1, 17, 4, 17, 31, 12};
    auto set = std::make_shared<StrandSet>();
    for (std::size_t i = 0; i < std::size(counts); ++i) {
        std::vector<Vec3f> p;
        // The bend cycles through 0, 0.3, 0.6, 0.9 and 1.2, so neighbouring strands differ in
        // shape as well as in count.
        const auto bend = static_cast<float>(i % 5) * 0.3f;
        for (uint64_t j = 0; j < counts[i]; ++j) {
            const float t = static_cast<float>(j) / 16.0f;
            p.push_back(Vec3f{3.0f * static_cast<float>(i) + bend * t * t, 0.2f * t, t});
        }
        // Makes the chord between points 1 and 2 zero long, which has no direction of its own.
        // Shorter strands are left alone so that they keep distinct points.
        if (counts[i] > 4)
            p[2] = p[1];
        set->addStrand(900 + i, p, std::vector<float>(counts[i], 0.01f), StrandRoot{});
    }
    return set;
}

// Every strand of many point counts listed, one and two points among them, or every other one
// (so that a batch of listed strands spans strands left as they were), at several thread
// counts and with plans that differ strand by strand: an incremental run that keeps the counts
// writes what a full run over the moved strands does, whether it takes the previous points or
// copies them.
TEST(CurlOp, RecurlsListedStrandsOfEveryPointCountAsAFullRun) {
    // Tolerance 0 in both settings keeps every strand's point count, which is what allows all
    // these runs to be handled incrementally.
    const auto before = mixedStrands();
    std::vector<uint32_t> all(before->strandCount());
    std::iota(all.begin(), all.end(), 0u);
    // Strands 1, 3 and so on up to 17: nine of the 19, with counts of 1, 2, 4, 5, 9, 17, 31 and 40
    // among them.
    std::vector<uint32_t> everyOther;
    for (uint32_t i = 1; i < before->strandCount(); i += 2)
        everyOther.push_back(i);
    Ramp rising;
    rising.keys = {{0.0f, 0.5f}, {0.4f, 1.5f}, {1.0f, 2.0f}};
    const std::vector<std::pair<std::string, ParamValue>> settings[] = {
        {{"tolerance", 0.0}, {"frequency", 0.5}},
        {{"tolerance", 0.0},
         {"shape", std::string("wave")},
         {"weight", 4.0},
         {"frequencyProfile", rising},
         {"spacingRandom", 0.3}},
    };
    for (const auto& params : settings)
        for (const std::vector<uint32_t>* listed : {&all, &everyOther}) {
            const auto moved = optest::movedStrands(*before, *listed, {0.01f, -0.02f, 0.03f});
            const auto op = curltest::curlNode(params);
            const auto previous = optest::evaluateOn(*op, before);
            // Both reference outputs are computed before any thread count is set, so matching
            // hashes also show that the number of threads does not change a bit.
            const auto expected = optest::evaluateOn(*op, moved);
            for (const std::size_t threads : {1u, 2u, 8u})
                for (const bool owns : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << params.size() << " settings, " << listed->size() << " listed, "
                                 << threads << " threads, owns " << owns);
                    const optest::ThreadCountScope scope(threads);
                    const auto held =
                        owns ? std::make_shared<const StrandSet>(*previous) : previous;
                    const auto run = optest::evaluateIncrementallyOn(*op, moved, held,
                                                                     optest::listed(*listed), owns);
                    ASSERT_TRUE(run.handled);
                    EXPECT_EQ(run.output->contentHash(), expected->contentHash());
                }
        }
}

// A previous output of the input's size whose strand 3 already holds the points its curl now
// adds, and strands after it fewer than their input's, so that its strands lie elsewhere than
// the input's: a listed strand like 3, which keeps its count, and one like 17, whose count
// changes, each decline the run.
TEST(CurlOp, DeclinesWhenAListedStrandsPreviousPointsLieElsewhere) {
    const optest::ThreadCountScope scope(1);
    const auto before = optest::wavyStrands(40, 9);
    const auto op = curltest::curlNode({{"frequency", 3.0}});
    // A full run tells how many points strand 3 needs at this frequency. The assertion makes sure
    // that this is more than its 9 input points, otherwise owed would be 0 and the strands would
    // not shift.
    const uint64_t grown = optest::evaluateOn(*op, before)->strandPointCount(3);
    ASSERT_GT(grown, 9u) << "strand 3 must gain points";
    auto previous = std::make_shared<StrandSet>();
    uint64_t owed = grown - 9;
    for (uint64_t i = 0; i < before->strandCount(); ++i) {
        uint64_t n = 9;
        if (i == 3)
            n = grown;
        else if (i >= 17 && owed > 0) {
            // Strands from 17 on pay back the surplus, at most 7 points each so that 2 remain. If
            // strand 3 grew to 20 points, 11 would be owed: strand 17 gives 7 and keeps 2, strand
            // 18 gives 4 and keeps 5.
            const uint64_t given = std::min<uint64_t>(owed, 7);
            n -= given;
            owed -= given;
        }
        // The positions are placeholders, all at the strand's first point, because the run should
        // decline on where the points lie before their values matter.
        std::vector<Vec3f> points(n, before->strandPoints(i)[0]);
        previous->addStrand(before->ids.get()[i], points, std::vector<float>(n, 0.01f),
                            before->roots.get()[i]);
    }
    // Equal totals are the heart of the case: comparing only the sizes of the two point arrays
    // would not notice that strand 4 starts at 36 in the input but at 27 + grown in the previous
    // output.
    ASSERT_EQ(previous->points.get().size(), before->points.get().size());
    for (const bool owns : {false, true})
        for (const auto& listed : {std::vector<uint32_t>{3}, std::vector<uint32_t>{3, 17}}) {
            const auto held = owns ? std::make_shared<const StrandSet>(*previous) : previous;
            EXPECT_FALSE(
                optest::evaluateIncrementallyOn(*op, before, held, optest::listed(listed), owns)
                    .handled)
                << listed.size() << " listed, owns " << owns;
        }
}

// Curls all mixed strands in one run, then each one in a set of its own, and requires exactly
// equal points. A result that leaked from a neighbour in the batch, or hung on how threads split
// the strands, would differ.
TEST(CurlOp, CurlsEachStrandOfABatchAsItWouldAlone) {
    const auto strands = mixedStrands();
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, ParamValue>> params;
    };
    Ramp rising;
    rising.keys = {{0.0f, 0.5f}, {0.4f, 1.5f}, {1.0f, 2.0f}};
    // The first two cases keep the input points; the zigzag uses the default tolerance, so its
    // strands also differ in how many points they gain.
    const Case cases[] = {
        {"helix in place", {{"tolerance", 0.0}}},
        {"wave, weighted, a frequency profile",
         {{"tolerance", 0.0},
          {"shape", std::string("wave")},
          {"weight", 4.0},
          {"frequencyProfile", rising},
          {"spacingRandom", 0.3}}},
        {"zigzag with added points", {{"shape", std::string("zigzag")}, {"frequency", 3.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto op = curltest::curlNode(c.params);
        for (const std::size_t threads : {1u, 2u, 8u}) {
            SCOPED_TRACE(threads);
            const optest::ThreadCountScope scope(threads);
            const auto together = optest::evaluateOn(*op, strands);
            ASSERT_EQ(together->strandCount(), strands->strandCount());
            for (uint64_t i = 0; i < strands->strandCount(); ++i) {
                // The lone strand keeps its id, points, width and root but has index 0 instead of
                // i. Randomness is left at its defaults, so equal results also mean that the
                // variation does not depend on a strand's index.
                auto one = std::make_shared<StrandSet>();
                const Vec3f* p = strands->strandPoints(i);
                const uint64_t n = strands->strandPointCount(i);
                one->addStrand(strands->ids.get()[i], std::vector<Vec3f>(p, p + n),
                               std::vector<float>(n, 0.01f), StrandRoot{});
                const auto alone = optest::evaluateOn(*op, one);
                // Stops here if the counts differ, since the loop below indexes both outputs with
                // the same j.
                ASSERT_EQ(together->strandPointCount(i), alone->strandPointCount(0)) << i;
                for (uint64_t j = 0; j < alone->strandPointCount(0); ++j)
                    ASSERT_EQ(together->strandPoints(i)[j], alone->strandPoints(0)[j])
                        << "strand " << i << " point " << j;
            }
        }
    }
}

} // namespace
} // namespace velloran
