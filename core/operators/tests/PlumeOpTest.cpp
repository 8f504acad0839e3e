/*
 * Runs the Plume operator on small hand-built feather sets and judges it by which strands move.
 * runPlume builds the operator, feeds it strands and perhaps a collider, and returns the output
 * set. The tests compare that with the input by pointer where nothing had to be laid, or strand by
 * strand where a feather had to turn. In the pair fixture the first feather owns strands 0 to 4
 * and the second strands 5 to 9, shaft first, and point 8 of a shaft is its tip. Later tests
 * follow the vane normals and feather layers that turn with the strands, and the last one repeats
 * runs at several thread counts.
 */
#include "graph/GraphError.h"
#include "graph/OperatorRegistry.h"
#include "mesh/ScalpMesh.h"
#include "operatorFixtures.h"
#include "operators/requireStrands.h"
#include "plumeFixtures.h"
#include "strands/FeatherLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {
namespace {

using plumetest::FlatFeather;

// The set comes back as the operator put it out, so a test can tell a handed-on input from a new
// set by comparing pointers. Errors are not caught here: they pass on to errorOf or fail the test.
std::shared_ptr<const StrandSet> runPlume(std::shared_ptr<const StrandSet> input,
                                          const std::vector<optest::Setting>& settings,
                                          std::shared_ptr<const ScalpMesh> collider = nullptr,
                                          std::vector<std::string>* warnings = nullptr) {
    auto op = optest::makeOperator("Plume", settings);
    EvalContext context;
    MessageScope scope(context);
    std::vector<PortValue> inputs{PortValue{std::move(input)}};
    // Without a collider the list ends after the strands, so the operator gets one input and not a
    // second one holding null.
    if (collider)
        inputs.emplace_back(std::move(collider));
    const PortValue out = op->evaluate(context, inputs);
    // The messages replace what the vector held, so a vector used for two runs tells only about
    // the second.
    if (warnings)
        *warnings = scope.messages();
    return sharedInput<StrandSet>(out);
}

// Two overlapping flat feathers (ids 0 and 1) with equal channel ranks.
std::shared_ptr<StrandSet> overlappingPair(float secondId = 1.0f) {
    // The second root lies 0.2 along the first shaft and 0.05 beside it, at the same height, so
    // the vanes overlap and one feather has to rise.
    auto set = plumetest::flatFeathers(
        {{.root = {0.0f, 0.0f, 0.0f}}, {.root = {0.2f, 0.0f, 0.05f}, .featherId = secondId}});
    // One value on every strand, so that ranking by this channel ties and the ids alone decide the
    // order.
    set->addStrandChannel("rank", 1.0f);
    return set;
}

// Needs a set with a "rank" channel, as overlappingPair makes; without that channel the operator
// throws.
const std::vector<optest::Setting> byEqualRank{{"rankBy", std::string("channel")},
                                               {"rankChannel", std::string("rank")}};

// Strands [first, last) of the sets have the same points.
bool strandsUnchanged(const StrandSet& a, const StrandSet& b, uint64_t first, uint64_t last) {
    // The range is half-open and counts strands, not feathers; an empty range passes as unchanged.
    for (uint64_t i = first; i < last; ++i) {
        if (!optest::samePoints(a, b, i))
            return false;
    }
    return true;
}

// A run that does not throw gives "no error", so a missing error shows as a mismatch of two
// strings. Exceptions other than GraphError are let through.
std::string errorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const GraphError& e) {
        return e.what();
    }
    return "no error";
}

TEST(PlumeOp, IsRegisteredWithItsPortsAndParameters) {
    const OperatorInfo* info = OperatorRegistry::instance().find("Plume");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->category, "feathers");
    EXPECT_EQ(info->description,
              "Lays feathers over one another (by a rank) and off the body: no vane through "
              "another.");
    EXPECT_EQ(info->keywords, "feather layers overlap");
    EXPECT_EQ(info->label, "");
    const auto op = optest::makeOperator("Plume");
    EXPECT_EQ(op->role(), "feathers");
    EXPECT_TRUE(op->takesAffect());
    // The scalp is read from the graph and is no input port, so it has to be declared here besides
    // the two ports below.
    EXPECT_EQ(op->graphInputsRead(), std::vector<std::string>{"scalp"});
    const std::vector<Port> inputs = op->inputs();
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].name, "strands");
    EXPECT_EQ(inputs[0].type, PortType::Strands);
    EXPECT_FALSE(inputs[0].optional);
    EXPECT_EQ(inputs[1].name, "collider");
    EXPECT_EQ(inputs[1].type, PortType::Mesh);
    EXPECT_TRUE(inputs[1].optional);
    EXPECT_EQ(op->output().name, "out");
    EXPECT_TRUE(op->channelsWritten().empty());
    // Compares the texts, limits and flags as well as the defaults, so a change to a parameter of
    // the operator has to be repeated here.
    optest::expectParamSpecs(
        "Plume",
        {{.name = "offset",
          .defaultValue = 0.01,
          .description = "Gap kept between a feather and each lower-ranked feather under it",
          .unit = "length",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 0.1},
         {.name = "bodyOffset",
          .defaultValue = 0.005,
          .description =
              "Gap kept between the feathers and the body (the scalp, and the collider input)",
          .unit = "length",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 0.1},
         {.name = "rankBy",
          .defaultValue = std::string("rootDistance"),
          .description = "Which feathers lie on top: rootDistance (roots farther along "
                         "`direction`), length (shorter feathers over longer ones: coverts over "
                         "flight feathers), channel (a higher rankChannel value) or random",
          .choices = {"rootDistance", "length", "channel", "random"}},
         {.name = "direction",
          .defaultValue = Vec3f{0.0f, 0.0f, 0.0f},
          .description = "rootDistance: feathers rooted farther along this lie on top. (0, 0, "
                         "0): each two neighbouring feathers against their mean direction, so "
                         "each feather's tip lies over the base of the one behind it (roof "
                         "tiles), wherever the feathers point",
          .showRule = {"rankBy", {"rootDistance"}},
          .worldDirection = true},
         {.name = "rankChannel",
          .defaultValue = std::string(),
          .description = "channel: the strand channel ranking the feathers (its shaft's value)",
          .channel = ParamChannel::reads,
          .showRule = {"rankBy", {"channel"}}},
         {.name = "invert",
          .defaultValue = false,
          .description = "Turn the order over: the feathers that would lie on top lie underneath",
          .animatable = false},
         {.name = "iterations",
          .defaultValue = 4LL,
          .description = "Passes per feather: each turns it by what its points still need",
          .hardMin = 0.0,
          .hardMax = 32.0,
          .softMin = 1.0,
          .softMax = 8.0,
          .animatable = false},
         {.name = "stiffness",
          .defaultValue = 1.0,
          .description = "1: each feather turns as a rigid whole about its root; 0: it bends, "
                         "each part only as much as the contacts up to it need",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "maxAngle",
          .defaultValue = 60.0,
          .description = "The most a feather turns up off the body, degrees",
          .unit = "angle",
          .hardMin = 0.0,
          .hardMax = 180.0,
          .softMin = 0.0,
          .softMax = 90.0},
         {.name = "depth",
          .defaultValue = 0.0,
          .description = "How far under a lower feather a point is still lifted over it (scene "
                         "units; 0: a quarter of that feather's length)",
          .unit = "length",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 1.0,
          .advanced = true},
         {.name = "strength",
          .defaultValue = 1.0,
          .description = "How much of its turn each feather takes, 0-1 (mappable, per feather: "
                         "its shaft's value)",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "seed",
          .defaultValue = 0LL,
          .description = "rankBy random: the seed",
          .advanced = true,
          .animatable = false,
          .showRule = {"rankBy", {"random"}}}});
}

TEST(PlumeOp, ReportsItsErrors) {
    const auto pair = overlappingPair();
    struct Case {
        std::vector<optest::Setting> settings;
        std::string message;
    };
    // The second case leaves rankChannel at its default, an empty name, and the message then
    // quotes nothing between the marks.
    const std::vector<Case> cases = {
        {{{"rankBy", std::string("depth")}},
         "Plume: rankBy must be rootDistance, length, channel or random"},
        {{{"rankBy", std::string("channel")}},
         "Plume: no strand channel '' to rank the feathers by"},
        {{{"rankBy", std::string("channel")}, {"rankChannel", std::string("missing")}},
         "Plume: no strand channel 'missing' to rank the feathers by"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { runPlume(pair, c.settings); }), c.message);
    EXPECT_EQ(errorOf([&] { runPlume(nullptr, {}); }), "Plume: strands input not connected");
}

// Where no feather needs laying, the very same set has to come back, not an equal copy: these
// checks compare shared pointers.
TEST(PlumeOp, HandsTheInputOnWhenThereIsNothingToLay) {
    auto withoutIds = optest::wavyStrands(3, 4);
    std::vector<std::string> warnings;
    EXPECT_EQ(runPlume(withoutIds, {}, nullptr, &warnings), withoutIds);
    EXPECT_EQ(warnings,
              std::vector<std::string>{
                  "Plume: no feathers (a featherId channel: Propagate's output) to stack"});

    const auto pair = overlappingPair();
    // Zero passes leave even an overlapping pair alone, and without a warning, unlike the set that
    // has no ids.
    EXPECT_EQ(runPlume(pair, {{"iterations", 0LL}}, nullptr, &warnings), pair);
    EXPECT_TRUE(warnings.empty());

    // A lone feather has no other to lie on, and no collider is given, so nothing can lift it.
    const auto single = plumetest::flatFeathers({{.root = {0.0f, 0.0f, 0.0f}}});
    EXPECT_EQ(runPlume(single, {}), single);
}

TEST(PlumeOp, EqualRanksPutTheGreaterIdOnTop) {
    const auto pair = overlappingPair();
    const auto out = runPlume(pair, byEqualRank);
    // A new set is needed first: were the input handed on, the check of the lower feather below
    // would hold for no good reason.
    ASSERT_NE(out, pair);
    EXPECT_TRUE(strandsUnchanged(*out, *pair, 0, 5));
    EXPECT_FALSE(strandsUnchanged(*out, *pair, 5, 10));
    // The upper feather turned up about its root: its tip rose.
    EXPECT_GT(out->strandPoints(5)[8].y, 0.01f);
}

TEST(PlumeOp, RanksByLengthAndDirection) {
    // Feather 1 is the shorter; feather 0 is rooted farther along z.
    auto set =
        plumetest::flatFeathers({{.root = {0.0f, 0.0f, 0.1f}},
                                 {.root = {0.2f, 0.0f, 0.0f}, .length = 0.6f, .featherId = 1}});
    // The roots lie at z 0.1 and 0, so along (0, 0, 1) feather 0 ranks higher, 0.1 against 0.
    // Doubling the direction gives 0.2 against 0, the same order: its length must not matter. By
    // length, the 0.6 feather lies on top until invert turns the order over.
    struct Case {
        std::vector<optest::Setting> settings;
        bool firstOnTop;
    };
    const std::vector<Case> cases = {
        {{{"rankBy", std::string("length")}}, false},
        {{{"rankBy", std::string("length")}, {"invert", true}}, true},
        {{{"direction", Vec3f{0.0f, 0.0f, 1.0f}}}, true},
        {{{"direction", Vec3f{0.0f, 0.0f, 2.0f}}}, true},
        {{{"direction", Vec3f{0.0f, 0.0f, 1.0f}}, {"invert", true}}, false},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const auto out = runPlume(set, cases[k].settings);
        ASSERT_NE(out, set) << "case " << k;
        // Just one feather of the pair may move, the upper one. Checking both also catches a run
        // that turns the two of them.
        EXPECT_EQ(strandsUnchanged(*out, *set, 0, 5), !cases[k].firstOnTop) << "case " << k;
        EXPECT_EQ(strandsUnchanged(*out, *set, 5, 10), cases[k].firstOnTop) << "case " << k;
    }
}

TEST(PlumeOp, RoofTilesAroundACircleBreakTheRingAlongTheGroupsDirection) {
    // Roots round a circle, each feather pointing at or near the next root, over its base: judged
    // pair by pair against the pair's mean direction, 0 lies on 1, 1 on 2 and 2 on 0, a ring.
    // The ring is laid along one direction, against the sum of the three directions: the
    // feather rooted farthest along it lies on top, the one rooted least far stays as it was.
    constexpr int barbs = 24;
    // The shaft comes first and the barbs follow, 25 strands in all, so the three feathers start
    // at strands 0, 25 and 50.
    constexpr uint64_t strandsPerFeather = barbs + 1;
    // In radians: 150, 270 and 40 degrees. The three directions nearly cancel but not quite: their
    // sum is about (-0.10, 0, 0.14), long enough to divide by its length below.
    const float pointing[] = {2.6179938f, 4.712389f, 0.6981317f};
    std::vector<FlatFeather> feathers;
    Vec3f sum;
    for (int k = 0; k < 3; ++k) {
        const float a = static_cast<float>(k) * 2.0943951f;
        feathers.push_back({.root = {0.4f * std::cos(a), 0.0f, 0.4f * std::sin(a)},
                            .featherId = static_cast<float>(k),
                            .angle = pointing[k],
                            .barbs = barbs});
        sum += Vec3f{std::cos(pointing[k]), 0.0f, std::sin(pointing[k])};
    }
    const Vec3f direction = -sum / length(sum);
    std::vector<int> bottomToTop = {0, 1, 2};
    // Works out the expected order independently of the operator. Along the direction (0.57, 0,
    // -0.82) the roots of feathers 0, 1 and 2 lie at about 0.23, -0.40 and 0.17, which puts 1 at
    // the bottom, then 2, then 0.
    std::sort(bottomToTop.begin(), bottomToTop.end(), [&](int a, int b) {
        return dot(feathers[a].root, direction) < dot(feathers[b].root, direction);
    });
    // Neither the order of the ids nor the reverse, so that the tie rule cannot pass for it.
    ASSERT_EQ(bottomToTop, (std::vector<int>{1, 2, 0}));

    const auto set = plumetest::flatFeathers(feathers);
    std::shared_ptr<const StrandSet> out;
    // A ring has no order that satisfies each pair, and the operator has to settle it rather than
    // give up with an error.
    ASSERT_NO_THROW(out = runPlume(set, {}));
    ASSERT_NE(out, set);
    const auto tipHeight = [&](int feather) {
        return out->strandPoints(feather * strandsPerFeather)[8].y;
    };
    const auto first = [](int feather) { return feather * strandsPerFeather; };
    EXPECT_TRUE(strandsUnchanged(*out, *set, first(bottomToTop[0]), first(bottomToTop[0] + 1)));
    // Each of the other two lies over the vane of one below it and turns up off it.
    EXPECT_GT(tipHeight(bottomToTop[1]), 0.01f);
    EXPECT_GT(tipHeight(bottomToTop[2]), 0.01f);
}

TEST(PlumeOp, StrandsWithoutAUsableIdAreNoFeather) {
    // A negative id, one that is not a number, an infinite one and one past the largest int32,
    // 2147483647.
    const float bad[] = {-1.0f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(), 3e9f};
    for (const float id : bad) {
        // The second feather's strands carry the bad id: no feather lies on the first.
        auto set = overlappingPair(id);
        EXPECT_EQ(runPlume(set, byEqualRank), set) << "id " << id;
    }
    // A shaft of id 2 with barbs of id 2.7 is one feather: its barbs turn with the shaft.
    auto set = overlappingPair(2.0f);
    // The loop starts at strand 6 because strand 5 is the shaft, which keeps id 2. The barbs' 2.7
    // has to count as 2, or they would stay behind when the shaft turns.
    auto& ids = *set->mutableStrandChannel("featherId");
    for (std::size_t s = 6; s < 10; ++s)
        ids[s] = 2.7f;
    const auto out = runPlume(set, byEqualRank);
    ASSERT_NE(out, set);
    // Measured from the root, since that is the point the feather turns about.
    const Vec3f root = set->strandPoints(5)[0];
    const Vec3f tip = out->strandPoints(5)[8] - root;
    const float angle = std::atan2(tip.y, tip.x);
    const Vec3f barb = set->strandPoints(9)[2] - root;
    const Vec3f turnedBarb = out->strandPoints(9)[2] - root;
    // At the default stiffness of 1 the feather turns as a rigid whole about the z axis. A barb
    // point at height 0 and distance x along the shaft therefore rises to x * sin(angle), with the
    // angle taken from the shaft's tip.
    EXPECT_NEAR(turnedBarb.y, barb.x * std::sin(angle), 1e-5f);
}

TEST(PlumeOp, PreviewOutsidersAreNoObstacleButStillSolved) {
    // With the lower feather outside the preview, the upper one finds nothing to climb over and
    // the input comes back. With the upper one outside, it still has to turn over the lower one.
    for (const bool lowerOutside : {true, false}) {
        auto set = overlappingPair();
        auto& preview = set->addStrandChannel("_preview", 1.0f);
        // Marks all five strands of one feather with a share below 1: strands 0 to 4 for the
        // lower, 5 to 9 for the upper.
        for (std::size_t s = lowerOutside ? 0 : 5; s < (lowerOutside ? 5u : 10u); ++s)
            preview[s] = 0.25f;
        const auto out = runPlume(set, byEqualRank);
        if (lowerOutside) {
            EXPECT_EQ(out, set);
        } else {
            EXPECT_FALSE(strandsUnchanged(*out, *set, 5, 10));
        }
    }
}

TEST(PlumeOp, ColliderKeepsTheFeathersOffTheBody) {
    // A square of edge 10 at height 0, far larger than the feather. Both triangles are wound so
    // that their normals point up, toward the side on which the feather has to end.
    auto floor = std::make_shared<const ScalpMesh>(
        std::vector<Vec3f>{
            {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}, {-5.0f, 0.0f, 5.0f}},
        std::vector<ScalpMesh::Triangle>{{0, 2, 1}, {0, 3, 2}});
    const auto single = plumetest::flatFeathers({{.root = {0.0f, 0.0f, 0.0f}}});
    const auto out = runPlume(single, {{"bodyOffset", 0.05}}, floor);
    ASSERT_NE(out, single);
    // The tip starts on the floor at height 0 and has to rise by about the gap of 0.05; the bound
    // leaves some room below that.
    EXPECT_GT(out->strandPoints(0)[8].y, 0.04f);
    // A connected collider without triangles is no body, so the feather stays as it was.
    const auto empty = std::make_shared<const ScalpMesh>();
    EXPECT_EQ(runPlume(single, {{"bodyOffset", 0.05}}, empty), single);
}

TEST(PlumeOp, VaneNormalsTurnOnlyWithAllThreeChannels) {
    // The normal starts as (0, 1, 0). A turn by an angle a about z makes it (-sin a, cos a, 0), so
    // its x falls below zero. With the z channel missing there is no whole vector to turn, and x
    // has to stay exactly 0.
    for (const bool all : {true, false}) {
        auto set = overlappingPair();
        set->addStrandChannel("vaneNormalX", 0.0f);
        set->addStrandChannel("vaneNormalY", 1.0f);
        if (all)
            set->addStrandChannel("vaneNormalZ", 0.0f);
        const auto out = runPlume(set, byEqualRank);
        const float upper = (*out->strandChannel("vaneNormalX"))[5];
        const float lower = (*out->strandChannel("vaneNormalX"))[0];
        EXPECT_EQ(lower, 0.0f);
        if (all) {
            EXPECT_LT(upper, -0.01f) << "the normal leans back as the tip rises";
        } else {
            EXPECT_EQ(upper, 0.0f);
        }
    }
}

std::shared_ptr<const FeatherLayer> layer(std::vector<int32_t> ids, std::vector<Vec3f> samples) {
    auto l = std::make_shared<FeatherLayer>();
    l->featherIds = std::move(ids);
    // Feather k owns the samples from offset k up to offset k + 1, hence one more offset than ids.
    // With ids {0, 10} and one sample the offsets become 0, 0, 1: feather 0 has none and feather
    // 10 has the one.
    l->featherOffsets.assign(l->featherIds.size() + 1, 0);
    for (const Vec3f& p : samples)
        l->rachisSamples.push_back({p, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0.01f, 0.5f});
    // All samples belong to the last feather of the layer.
    l->featherOffsets.back() = l->rachisSamples.size();
    return l;
}

TEST(PlumeOp, FeatherLayerSamplesTurnWithTheirFeathers) {
    // The upper feather is feather 3 of the second layer: id 4194304 + 3.
    auto set = overlappingPair(4194307.0f);
    const auto first = layer({0, 10}, {{0.5f, 0.0f, 0.0f}});
    const auto second = layer({3}, {{0.2f, 0.0f, 0.05f}, {1.2f, 0.0f, 0.05f}});
    const auto bare = layer({0}, {});
    set->feathers = {first, second, bare};
    const auto out = runPlume(set, byEqualRank);
    ASSERT_EQ(out->feathers.size(), 3u);
    // A layer with samples comes out as a new object even though its sample stays in place, while
    // the bare layer below is handed on as the same object.
    EXPECT_NE(out->feathers[0], first);
    EXPECT_EQ(out->feathers[0]->rachisSamples[0].position, first->rachisSamples[0].position);
    EXPECT_EQ(out->feathers[2], bare);
    // The second sample lies at the shaft's tip, 1 along from the root, and must end where the
    // strand's tip does, so that layer and strands stay together.
    const RachisSample& tip = out->feathers[1]->rachisSamples[1];
    const Vec3f shaftTip = out->strandPoints(5)[8];
    EXPECT_NEAR(tip.position.y, shaftTip.y, 1e-5f);
    EXPECT_NEAR(tip.position.x, shaftTip.x, 1e-5f);
    EXPECT_GT(tip.tangent.y, 0.01f);
    EXPECT_LT(tip.normal.x, -0.01f);
    // The binormal lies along the axis of the turn and therefore keeps its direction, while
    // tangent and normal swing round it.
    EXPECT_NEAR(tip.binormal.z, 1.0f, 1e-6f);
    EXPECT_EQ(tip.radius, 0.01f);
    // This sample lies at the root, the centre of the turn, so it must not move at all.
    EXPECT_EQ(out->feathers[1]->rachisSamples[0].position, second->rachisSamples[0].position);
}

// A float holds each whole number up to 16777216, but 16777217 rounds back to it, and two feathers
// would then share an id. The second case has small ids of its own: to stay clear of 16777215 the
// next layer has to start at 16777216 or above, which takes its id 1 past the limit.
TEST(PlumeOp, RefusesLayerIdsAFloatCannotHold) {
    for (const auto& layers :
         {std::vector{layer({16777217}, {})}, std::vector{layer({16777215}, {}), layer({1}, {})}}) {
        auto set = overlappingPair();
        set->feathers = layers;
        EXPECT_EQ(errorOf([&] { runPlume(set, byEqualRank); }),
                  "Plume: 'featherId' would pass 16777216, where a channel no longer holds them "
                  "exactly: use fewer feather layers");
    }
    // The limit itself is still exact, so it has to be accepted.
    auto set = overlappingPair();
    set->feathers = {layer({16777216}, {})};
    EXPECT_NO_THROW(runPlume(set, byEqualRank));
}

// A staggered field of feathers laid over one another in many levels.
std::shared_ptr<StrandSet> featherRows() {
    std::vector<FlatFeather> feathers;
    for (int row = 0; row < 4; ++row) {
        // Roots 0.3 apart under feathers longer than that make each one overlap several in its
        // row. The ids run from 0 to 47 without a repeat, since a shared id would join two
        // feathers into one.
        for (int k = 0; k < 12; ++k)
            feathers.push_back({.root = {0.3f * static_cast<float>(k), 0.0f, 0.25f * row},
                                .featherId = static_cast<float>(row * 12 + k),
                                .angle = 0.1f * static_cast<float>(row)});
    }
    return plumetest::flatFeathers(feathers);
}

// Feathers that rest on others depend on the result below them, so work done in parallel must
// still follow the order of the ranks. The three cases vary the ranking and cover a stiffness of
// 1, 0 and 0.5.
TEST(ConcurrentPlume, ResultsDoNotDependOnTheThreadCount) {
    const auto set = featherRows();
    const std::vector<std::vector<optest::Setting>> cases = {
        {},
        {{"rankBy", std::string("random")}, {"seed", 7LL}, {"stiffness", 0.0}},
        {{"direction", Vec3f{1.0f, 0.0f, 0.0f}}, {"stiffness", 0.5}},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        std::shared_ptr<const StrandSet> one;
        {
            // The limit ends with this block, so the run after it uses the default number of
            // threads.
            optest::ThreadCountScope threads(1);
            one = runPlume(set, cases[c]);
        }
        const auto all = runPlume(set, cases[c]);
        std::shared_ptr<const StrandSet> eight;
        {
            optest::ThreadCountScope threads(8);
            eight = runPlume(set, cases[c]);
        }
        // Guards the comparisons below: three runs that each handed the input on would agree
        // without having laid anything.
        ASSERT_NE(one, set) << "case " << c;
        EXPECT_TRUE(strandsUnchanged(*one, *all, 0, set->strandCount())) << "case " << c;
        EXPECT_TRUE(strandsUnchanged(*one, *eight, 0, set->strandCount())) << "case " << c;
    }
}

} // namespace
} // namespace velloran
