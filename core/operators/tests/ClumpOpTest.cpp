/*
 * Runs the Clump operator on small generated scalps and checks its parameter table, the points and
 * clump numbers it writes, the messages it reports and what it shares with its input. Most tests
 * build an operator from a few settings with clumpWith, evaluate it with run on the fixture's
 * strands and an optional centers port, then compare two results or one result with the input.
 * Equal data pointers mean that storage is shared, while equal vectors or content hashes mean only
 * that the values agree. Results are compared exactly, without a tolerance, so two code paths that
 * should agree must agree to the last bit.
 */
#include "operators/clump/ClumpOp.h"
#include "clumpFixtures.h"
#include "graph/ParamValue.h"
#include "graph/strandsFromGuides.h"
#include "guides/GuideSet.h"
#include "operatorFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

using optest::clumpWith;
using optest::run;

// Builds a ramp default for the expected table from position and value pairs. In the profile
// below, {0.4, 0.5} means half the pull at 40% of the length. The list is taken by value so that
// it can be moved into the ramp.
Ramp keys(std::vector<RampKey> list) {
    Ramp ramp;
    ramp.keys = std::move(list);
    return ramp;
}

TEST(ClumpOp, DeclaresItsParameterTable) {
    // Shared by the parameters that matter only while the operator picks its own centers: clumpBy,
    // randomness, centerWeight and followTubes. The count and size entries hang on clumpBy
    // instead, each on its own choice.
    const ParamRule pick{"centersFrom", {"pick"}};
    // The table is spelled out here rather than read from the operator, so changing a default,
    // limit or description there means changing it here as well. The type of each default counts
    // too: 300LL is an integer, 1.0 a floating point number, and text is wrapped in std::string.
    optest::expectParamSpecs(
        "Clump",
        {{.name = "strength",
          .defaultValue = 0.7,
          .description = "Overall pull toward the clump center, -1 to 1 (mappable, per point). "
                         "Negative pushes strands away from the centers (part fur around "
                         "whiskers, horns, eyes): those within repelRadius, out toward it",
          .softMin = -1.0,
          .softMax = 1.0},
         {.name = "profile",
          .defaultValue = keys({{0.0f, 0.0f}, {0.4f, 0.5f}, {1.0f, 1.0f}}),
          .description = "Pull along the length, root to tip"},
         {.name = "centersFrom",
          .defaultValue = std::string("pick"),
          .description =
              "Where the clumps' centers come from: pick: it picks them among the strands "
              "(clumpBy), each axis the picked strand, and a centers input is ignored; "
              "inputPoints: the centers input (guides or strands: a Scatter, guides, single "
              "points) only says where the clumps are (their roots), each axis the strand it "
              "gathers nearest its center's root (the hair as grown there); inputCurves: each "
              "axis is the center curve itself (groomed clump curves, a Noise on the centers "
              "waving each clump as one). Connecting centers in the Graph Editor sets "
              "inputPoints",
          .choices = {"pick", "inputPoints", "inputCurves"}},
         {.name = "clumpBy",
          .defaultValue = std::string("count"),
          .description =
              "The clumps it picks among the strands: count: about `count` of them, whatever "
              "the scalp's size (re-fitted to the scalp's area: an edit that changes it by more "
              "than 1% moves every clump); size: clumps about `size` apart, as many as the "
              "scalp holds (a whole body gets more than a head, of the same size; an edit of "
              "the scalp changes the clumps only near it)",
          .choices = {"count", "size"},
          .showRule = pick},
         {.name = "count",
          .defaultValue = 300LL,
          .description = "About how many clumps (clumpBy count); 0: none (the strands as they "
                         "came)",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 1000.0,
          .animatable = false,
          .showRule = {"clumpBy", {"count"}}},
         {.name = "size",
          .defaultValue = 1.0,
          .description = "Clump size (clumpBy size): about how far apart the centers are, so "
                         "the count follows the scalp's area; 0: none",
          .unit = "length",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 5.0,
          .animatable = false,
          .showRule = {"clumpBy", {"size"}}},
         {.name = "randomness",
          .defaultValue = 0.3,
          .description =
              "How random the centers it picks are: 0 evenly spread (blue noise, every one "
              "about the average spacing from its neighbors), 1 at random (some side by side); "
              "in between each center moves smoothly from its even spot toward its random one "
              "(the same clumps, their borders shifting), past 1 on beyond it, up to 2. As "
              "Scatter's",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 2.0,
          .softMin = 0.0,
          .softMax = 1.0,
          .animatable = false,
          .showRule = pick},
         {.name = "centerWeight",
          .defaultValue = 1.0,
          .description = "Chance each strand can be a center it picks, 0-1 (mappable: e.g. an "
                         "Expression favoring long strands, or guideInfluence)",
          .unit = "fraction",
          .softMin = 0.0,
          .softMax = 1.0,
          .showRule = pick},
         {.name = "pastTip",
          .defaultValue = std::string("gather"),
          .description = "A strand longer than its clump's axis: gather: its points past the "
                         "axis's tip gather at the tip; extend: they go on past it, along the "
                         "axis's last direction, so long hair keeps its length",
          .choices = {"gather", "extend"}},
         {.name = "clumpChannel",
          .defaultValue = std::string("clumpId"),
          .description = "Per-strand channel receiving the clump's number, from its center's ID "
                         "(the same while that center is; empty: none). Chained Clumps each "
                         "want their own (lockId, then clumpId), for a Twist, Cards or "
                         "HairColor's clumpShare to follow the one it names",
          .channel = ParamChannel::writes},
         {.name = "seed",
          .defaultValue = 0LL,
          .description = "Random seed for the centers it picks and the per-clump variation",
          .advanced = true,
          .animatable = false},
         {.name = "respectParts",
          .defaultValue = true,
          .description = "Never clump toward a center on the other side of a part"},
         {.name = "regionChannel",
          .defaultValue = std::string("region"),
          .description = "Channel numbering each strand's region (an Interpolate's regionMap "
                         "writes region): strands clump only toward centers of their own region "
                         "(a center's region is its strand's, its own value of the channel, or "
                         "else the nearest strand's), and a region without a center stays "
                         "unclumped; empty, or a channel the strands lack: across regions",
          .advanced = true,
          .channel = ParamChannel::reads,
          .channelOptional = true},
         {.name = "followTubes",
          .defaultValue = true,
          .description =
              "Strands filling tube guides (an Interpolate's fillTubes: tubeId, tubeU and "
              "tubeV) clump inside their own tube: each tube's centers are picked among its "
              "strands (as far apart as clumpBy says for the whole scalp) and a strand gathers "
              "toward its tube's nearest, so the clumps flatten, twist and taper with the "
              "tube; strands in no tube clump as ever. Off: by root across tubes. Strands "
              "without those channels clump as ever either way",
          .showRule = pick},
         {.name = "lockRadius",
          .defaultValue = 0.0,
          .description = "Lock radius: strands gather into a round lock this thick around the "
                         "center (dreads, wet strings; a Twist node after it turns them into "
                         "ropes); 0: onto the center",
          .unit = "length",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 1.0},
         {.name = "repelRadius",
          .defaultValue = 0.5,
          .description = "With a negative strength: how far from its center a strand is pushed "
                         "out to (the part's half width; strands farther away stay as they are)",
          .unit = "length",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 2.0},
         {.name = "flatness",
          .defaultValue = 0.0,
          .description = "Squashes each clump across into a ribbon, 0-1, as much as it clumps "
                         "there (wet hair)",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "flatten",
          .defaultValue = std::string("surface"),
          .description = "Which way a flat clump lies: surface: flat along the scalp; random: "
                         "turned at random per clump; direction: its width along "
                         "flattenDirection",
          .choices = {"surface", "random", "direction"}},
         {.name = "flattenDirection",
          .defaultValue = Vec3f{1.0f, 0.0f, 0.0f},
          .description = "Flatten direction: the way a ribbon's width runs (world space)",
          .showRule = {"flatten", {"direction"}},
          .worldDirection = true},
         {.name = "volumize",
          .defaultValue = 0.0,
          .description = "Pushes each clump's strands out from its axis by this share of how far "
                         "they are from it, most near the root, filling the clump's volume "
                         "(mappable)",
          .softMin = 0.0,
          .softMax = 1.0,
          .group = "Shape"},
         {.name = "volumizeProfile",
          .defaultValue = keys({{0.0f, 1.0f}, {1.0f, 0.0f}}),
          .description = "Volumize along the length, root to tip",
          .group = "Shape"},
         {.name = "strengthRandom",
          .defaultValue = 0.0,
          .description = "Each clump's strength scaled down by up to this share, at random per "
                         "clump",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Random"},
         {.name = "lockRadiusRandom",
          .defaultValue = 0.0,
          .description = "Each clump's lock radius up to this share bigger or smaller, at "
                         "random per clump",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Random"},
         {.name = "copyAmount",
          .defaultValue = 0.0,
          .description = "Each clump takes on this share of its neighbouring clumps' shape "
                         "(their center curves, from their roots), so clumps share one flow",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Shape"},
         {.name = "copyNeighbors",
          .defaultValue = 1LL,
          .description = "How many of the nearest clumps a clump copies (their mean)",
          .hardMin = 1.0,
          .hardMax = 8.0,
          .advanced = true,
          .animatable = false,
          .group = "Shape"}});
}

// Strands on a flat 20 x 20 scalp, four per triangle.
struct ScalpFixture {
    // Declared first because members are initialized in declaration order, and both the strands
    // and the context below are made from this scalp. Two triangles per square give 800 triangles,
    // so the strands number 3200.
    std::shared_ptr<const ScalpMesh> scalp = optest::flatSquaresScalp(20, 1.0f);
    // Eight points per strand, so index 0 is the root and index 7 the tip in the checks below.
    std::shared_ptr<const StrandSet> strands = optest::scalpStrands(*scalp, 4, 8);
    optest::ScalpContext scalpContext{scalp};
    // A reference into scalpContext, so it must be declared after it. A copy of the fixture would
    // still refer to the context of the original, which is why each test makes its own.
    EvalContext& context = scalpContext.context;
};

// Sets no parameter, so it pins the behavior of the defaults together: picking by count, strength
// 0.7, the default profile and the clumpId channel.
TEST(ClumpOp, WithItsDefaultsPicksAboutThreeHundredCentresAndWritesTheClumpChannel) {
    ScalpFixture f;
    auto op = optest::makeOperator("Clump");
    const auto out = run(*op, f.context, f.strands);
    const std::vector<float> clumps = optest::distinctClumps(*out, "clumpId");
    // The default count of 300 is a target and not a promise, so 15% either way is accepted: 300 -
    // 45 = 255 and 300 + 45 = 345, both bounds excluded.
    EXPECT_GT(clumps.size(), 255u);
    EXPECT_LT(clumps.size(), 345u);
    const std::vector<float>& channel = *out->strandChannel("clumpId");
    // -1 marks a strand that belongs to no clump. The scalp here has no parts, regions or tubes
    // set up to keep a strand from a center, so none may be left with it.
    EXPECT_EQ(std::count(channel.begin(), channel.end(), -1.0f), 0) << "every strand clumps";
    // The channel's default is the same marker, so a strand that gets no value of its own reads as
    // unclumped and not as a member of clump 0.
    EXPECT_EQ(out->strandChannelDefault("clumpId"), -1.0f);
    // Strength 0.7 along the default profile: the root stays, the tip moves.
    uint64_t moved = 0;
    for (uint64_t i = 0; i < out->strandCount(); ++i) {
        // The profile is 0 at the root, so the pull there is exactly nothing and the comparison
        // needs no tolerance. Roots that drift would lift the hair off the scalp.
        EXPECT_EQ(out->strandPoints(i)[0], f.strands->strandPoints(i)[0]);
        // Compares only the tip, where the profile reaches 1 and the pull is the full strength.
        moved += out->strandPoints(i)[7] == f.strands->strandPoints(i)[7] ? 0 : 1;
    }
    // More than half and not all, because a picked strand is the axis of its own clump and has
    // nothing to be pulled toward.
    EXPECT_GT(moved, out->strandCount() / 2);
    // Compares addresses and not values: an equal copy would fail. Clumping moves points only, so
    // ids and roots can stay in the input's storage.
    EXPECT_EQ(out->ids.get().data(), f.strands->ids.get().data()) << "ids stay shared";
    EXPECT_EQ(out->roots.get().data(), f.strands->roots.get().data());
}

// A constant strength takes the plain pull, the same strength given per point the full loop:
// both must move every point alike, on strands shorter and longer than the plain pull's runs of
// segments.
TEST(ClumpOp, AConstantStrengthPullsAsTheSameStrengthPerPoint) {
    const std::shared_ptr<const ScalpMesh> scalp = optest::flatSquaresScalp(20, 1.0f);
    optest::ScalpContext scalpContext{scalp};
    // With a random strength per clump, most strands pull unlike the first.
    for (const double strengthRandom : {0.0, 0.5})
        for (const int points : {2, 5, 7, 16, 64, 65, 66, 150}) {
            // Strands of 2 points have a single segment, and 64, 65 and 66 points give 63, 64 and
            // 65 segments, so lengths just below, at and just above 64 segments are each tried,
            // with 150 points for a much longer strand.
            const std::shared_ptr<const StrandSet> strands =
                optest::scalpStrands(*scalp, 4, points);
            // 0.75 has an exact binary form, so the constant and the value from the expression are
            // the same number in either float or double. A strength such as 0.7 could differ by
            // rounding before any point is pulled.
            auto constant = clumpWith({{"strength", 0.75}, {"strengthRandom", strengthRandom}});
            // The expression gives 0.75 at any t, since 0 * t adds nothing. Being a map, it still
            // makes the strength a per-point value, which sends the operator down the full loop.
            auto perPoint = clumpWith(
                {{"strength", MapRef{MapSource::expression, "0.75 + 0 * t", 0, 0.0f, 1.0f, {}}},
                 {"strengthRandom", strengthRandom}});
            const auto plain = run(*constant, scalpContext.context, strands);
            const auto full = run(*perPoint, scalpContext.context, strands);
            // Guards the comparison below: if neither route moved a point, both would equal the
            // input and agree with each other for the wrong reason.
            EXPECT_NE(plain->points.get(), strands->points.get())
                << points << " points: none moved";
            // Exact equality of all points. Reordering the arithmetic in one of the two loops can
            // change the last bit and fail here, so a change to one needs the same change in the
            // other.
            EXPECT_EQ(plain->points.get(), full->points.get())
                << points << " points, strengthRandom " << strengthRandom;
        }
}

// Separates two kinds of bad setup: an unknown choice throws and gives no output, while settings
// that leave no clumps or ignore an input only warn and still return strands.
TEST(ClumpOp, ReportsAnUnknownCentreSourceAndWarnsWhereItPassesThrough) {
    ScalpFixture f;
    // Building and running both happen inside the lambda, so the test holds whichever of the two
    // rejects the value.
    EXPECT_EQ(optest::thrownMessage([&] {
                  auto op = clumpWith({{"centersFrom", std::string("x")}});
                  run(*op, f.context, f.strands);
              }),
              "Clump: unknown centersFrom 'x' (pick, inputPoints or inputCurves)");

    // A single center of four points, rooted at (5, 5, 0) on the scalp. One is enough here, as the
    // cases look only at whether strands clump and what is reported.
    auto centers = std::make_shared<GuideSet>();
    centers->addGuide(1, optest::straightUp({5.0f, 5.0f, 0.0f}, 4, 0.2f));
    const PortValue connected{std::shared_ptr<const GuideSet>(centers)};
    // One setup with the one message it must give. The passesThrough flag says whether the strands
    // come back unclumped, which a warning alone does not imply.
    struct Case {
        std::vector<std::pair<std::string, ParamValue>> settings;
        PortValue centers;
        std::string warning;
        bool passesThrough;
    };
    // An empty centers value stands for an unconnected port. The second and last cases warn and
    // clump all the same: with pick the connected centers are ignored, and a negative strength
    // with inputPoints is allowed but may not part the hair where the user expects.
    const Case cases[] = {
        {{{"centersFrom", std::string("inputPoints")}},
         {},
         "no clumps: connect centers (guides or strands) or set centersFrom to pick; the "
         "strands pass through",
         true},
        {{},
         connected,
         "centers are connected but centersFrom is pick (it picks its own): set centersFrom to "
         "inputPoints or inputCurves to clump by them",
         false},
        {{{"count", 0LL}},
         {},
         "no clumps: set a count or size above 0 (or centersFrom inputPoints with centers "
         "connected); the strands pass through",
         true},
        {{{"clumpBy", std::string("size")}, {"size", 0.0}},
         {},
         "no clumps: set a count or size above 0 (or centersFrom inputPoints with centers "
         "connected); the strands pass through",
         true},
        {{{"centersFrom", std::string("inputPoints")}, {"strength", -0.5}},
         connected,
         "parts the strands around the strands nearest its centers (centersFrom inputPoints); "
         "inputCurves parts them around the center curves themselves (whiskers, horns)",
         false},
    };
    for (const Case& c : cases) {
        auto op = clumpWith(c.settings);
        // Opened before the run and anew for each case, so that it gathers the messages of this
        // run.
        const MessageScope scope(f.context);
        const auto out = run(*op, f.context, f.strands, c.centers);
        // Compares the whole list, so a second message or a repeated one fails as well as a wrong
        // text.
        EXPECT_EQ(scope.messages(), std::vector<std::string>{c.warning});
        ASSERT_NE(out, nullptr);
        const std::vector<float>& channel = *out->strandChannel("clumpId");
        // True when every strand holds -1. For a case that passes through all of them must, while
        // for the others a single strand with a clump number is enough.
        EXPECT_EQ(std::count(channel.begin(), channel.end(), -1.0f) ==
                      static_cast<std::ptrdiff_t>(channel.size()),
                  c.passesThrough)
            << c.warning;
        if (c.passesThrough) {
            // Passing through still writes the clump channel, so the output is a new set, but its
            // points must be the input's own storage and not a copy.
            EXPECT_EQ(out->points.get().data(), f.strands->points.get().data());
        }
    }
}

// An empty channel name turns off the writing of clump numbers and not the clumping itself.
TEST(ClumpOp, WithoutAClumpChannelWritesNoneAndPassesTheInputItselfThrough) {
    ScalpFixture f;
    auto clumping = clumpWith({{"clumpChannel", std::string()}});
    const auto clumped = run(*clumping, f.context, f.strands);
    // The fixture's strands are expected to carry no channels, so any name found here would have
    // been added by the operator.
    EXPECT_TRUE(clumped->strandChannelNames().empty());
    EXPECT_NE(clumped->points.get().data(), f.strands->points.get().data());

    auto passing = clumpWith({{"clumpChannel", std::string()}, {"count", 0LL}});
    // Compares the two shared pointers. With no points to move and no channel to add there is
    // nothing to change, so the very same object comes back. With a channel name set it could not,
    // since the channel has to be added.
    EXPECT_EQ(run(*passing, f.context, f.strands), f.strands);
}

// Values past a hard limit are read as the limit and are not an error, which matters for values
// that are set without going through a slider.
TEST(ClumpOp, ReadsCopyNeighborsAndRandomnessWithinTheirLimits) {
    ScalpFixture f;
    struct Case {
        std::string name;
        ParamValue beyond;
        ParamValue limit;
    };
    // Pairs a value past the hard maximum with that maximum: 12 neighbors must act as 8, and a
    // randomness of 3.0 as 2.0. The limits repeat those of the parameter table above.
    const Case cases[] = {{"copyNeighbors", 12LL, 8LL}, {"randomness", 3.0, 2.0}};
    for (const Case& c : cases) {
        // The copyAmount of 0.5 is needed for the copyNeighbors case: at its default of 0 no shape
        // is copied, and any two neighbor counts would give the same result.
        auto beyond = clumpWith({{c.name, c.beyond}, {"copyAmount", 0.5}});
        auto limit = clumpWith({{c.name, c.limit}, {"copyAmount", 0.5}});
        EXPECT_EQ(run(*beyond, f.context, f.strands)->contentHash(),
                  run(*limit, f.context, f.strands)->contentHash())
            << c.name;
    }
}

// The centers port takes guides or strands, and the kind must not influence the result.
TEST(ClumpOp, TakesItsCentresFromGuidesOrFromStrands) {
    ScalpFixture f;
    auto guides = std::make_shared<GuideSet>();
    for (int g = 0; g < 5; ++g) {
        // Five centers with ids 700 to 704 along y = 10, at x = 2, 6, 10, 14 and 18, far enough
        // apart for each to gather strands of its own.
        Guide& guide =
            guides->addGuide(700 + g, optest::straightUp({2.0f + 4.0f * g, 10.0f, 0.0f}, 5, 0.2f));
        // Triangles are numbered two per square, row by row, so the square at column 2 of row 10
        // starts at 2 * (10 * 20 + 2) = 404, and the last guide's, at column 18, at 436. The other
        // two numbers place the root within the triangle.
        guide.root = StrandRoot{2 * (10 * 20 + 2 + 4 * g), 0.5f, 0.25f};
    }
    const PortValue asGuides{std::shared_ptr<const GuideSet>(guides)};
    // The same five guides turned into strands, so any difference between the results below comes
    // from the kind of input alone.
    const PortValue asStrands{strandsFromGuides(*guides)};
    for (const char* from : {"inputPoints", "inputCurves"}) {
        // Two operators with equal settings, one for each kind of input, so nothing kept from the
        // first run can influence the second.
        auto a = clumpWith({{"centersFrom", std::string(from)}});
        auto b = clumpWith({{"centersFrom", std::string(from)}});
        const auto fromGuides = run(*a, f.context, f.strands, asGuides);
        // One clump per center. This also shows that the centers were really used, which the hash
        // comparison alone would not: two runs that both ignored them would agree too.
        EXPECT_EQ(optest::distinctClumps(*fromGuides, "clumpId").size(), 5u) << from;
        EXPECT_EQ(fromGuides->contentHash(),
                  run(*b, f.context, f.strands, asStrands)->contentHash())
            << from;
    }
}

} // namespace
} // namespace velloran
