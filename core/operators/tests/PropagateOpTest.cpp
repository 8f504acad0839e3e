/*
 * Grows barbs on small shafts whose geometry can be worked out by hand, and compares the resulting
 * strands, channels and feather layers with exact or near values. A test builds its shafts with
 * straightShafts or optest::wavyStrands, makes the operator through propagate(), runs it with
 * evaluateOn, and reads the output through channel() and the helpers built on it. Much of the
 * index arithmetic rests on one output order: a shaft's strand first, then its barbs, then the
 * next shaft. Where two runs must agree as a whole, their contentHash values are compared instead
 * of single points.
 */
#include "operators/propagate/PropagateOp.h"

#include "graph/Graph.h"
#include "graph/GraphError.h"
#include "graph/strandsFromGuides.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "operatorFixtures.h"
#include "operators/stableStrandIds.h"
#include "strands/FeatherLayer.h"
#include "strands/StrandMeshBuffers.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace velloran {
namespace {

using optest::evaluateOn;
using optest::makeOperator;
using optest::thrownMessage;

using optest::Setting;

// The fixed node name matters to the layer test, which expects the written FeatherLayer to be
// called "wing". With no settings the operator keeps its defaults, so counts such as 40 barbs per
// side and 6 segments in the tests come from the declared parameter table.
std::unique_ptr<Operator> propagate(const std::vector<Setting>& settings = {}) {
    auto op = makeOperator("Propagate", settings);
    op->name = "wing";
    return op;
}

// Shafts along +x, shaft k at z = k with points 0.25 apart, ids 100 + k; widths 0.01 + 0.01 j
// at point j.
std::shared_ptr<StrandSet> straightShafts(const std::vector<uint64_t>& pointCounts) {
    auto shafts = std::make_shared<StrandSet>();
    for (std::size_t k = 0; k < pointCounts.size(); ++k) {
        std::vector<Vec3f> points;
        std::vector<float> widths;
        // A shaft of five points runs from x = 0 to x = 1, so a barb at shaftU 0.25 roots at x =
        // 0.25; tests that compare x with shaftU use five points for this reason. A count of 1
        // gives a shaft without any length, used for the case that cannot grow.
        for (uint64_t j = 0; j < pointCounts[k]; ++j) {
            points.push_back({0.25f * static_cast<float>(j), 0.0f, static_cast<float>(k)});
            widths.push_back(0.01f + 0.01f * static_cast<float>(j));
        }
        // The default root ties the shaft to no chosen place on a scalp; the scalp test overwrites
        // it.
        shafts->addStrand(100 + k, points, widths, StrandRoot{});
    }
    return shafts;
}

// A missing channel is recorded as a test failure under its name, and the caller then gets an
// empty vector. The reference points into the strand set when the channel exists, so it must not
// be kept longer than the set.
const std::vector<float>& channel(const StrandSet& strands, const std::string& name) {
    const std::vector<float>* values = strands.strandChannel(name);
    EXPECT_NE(values, nullptr) << name;
    // Static, because a reference to it is returned and has to outlive the call.
    static const std::vector<float> none;
    return values ? *values : none;
}

// The normal is stored as three scalar strand channels, which are put together here. It comes back
// by value, so it may be taken from a temporary result, as the scalp test does.
Vec3f vaneNormal(const StrandSet& strands, uint64_t i) {
    return {channel(strands, "vaneNormalX")[i], channel(strands, "vaneNormalY")[i],
            channel(strands, "vaneNormalZ")[i]};
}

// The shaft strands' positions in the output.
std::vector<uint64_t> shaftStrands(const StrandSet& out) {
    std::vector<uint64_t> shafts;
    // The flag is written as exactly 1 or 0, so comparing floats for equality is enough. The
    // positions come out in ascending order, which lets tests compare them with a plain list such
    // as 0, 81, 162.
    const std::vector<float>& isShaft = channel(out, "isShaft");
    for (uint64_t i = 0; i < out.strandCount(); ++i)
        if (isShaft[i] == 1.0f)
            shafts.push_back(i);
    return shafts;
}

// Collects the ids of the strands whose isShaft is 0. Being a set, it drops the output order, so
// runs that keep different numbers of barbs can be compared by membership.
std::set<uint64_t> barbIds(const StrandSet& out) {
    std::set<uint64_t> ids;
    const std::vector<float>& isShaft = channel(out, "isShaft");
    for (uint64_t i = 0; i < out.strandCount(); ++i)
        if (isShaft[i] == 0.0f)
            ids.insert(out.ids.get()[i]);
    return ids;
}

// The operator appends its layer after the ones the shafts brought along, so the last one is its
// own if it wrote any; otherwise this yields the shafts' last layer. The pointer is borrowed and
// valid only while the strand set holds the layer.
const FeatherLayer* lastLayer(const StrandSet& out) {
    return out.feathers.empty() ? nullptr : out.feathers.back().get();
}

// Holds the expected declaration of the parameters: names, defaults, ranges, units, groups and
// help texts. A deliberate change to the operator's table has to be made here as well. The counts
// have both hard and soft limits: count, for example, accepts up to 100000 while its soft range
// ends at 200.
TEST(PropagateOp, DeclaresItsParameterTable) {
    using optest::SpecRow;
    // Shared by asymmetry and lift, which mean something only where there is a vane; "around" is
    // left out of the list. The test of barbs around the shaft checks that both settings then
    // leave the result unchanged.
    const ParamRule onVanes{"sides", {"both", "left", "right"}};
    Ramp outline;
    // Each key is a position along the shaft and a value. The vane is widest at 0.45 of the shaft,
    // where the factor is 1; at the root it is 0.45, so the default length of 0.3 gives 0.3 x 0.45
    // = 0.135 there.
    outline.keys = {{0.0f, 0.45f}, {0.45f, 1.0f}, {1.0f, 0.15f}};
    Ramp taper;
    taper.keys = {{0.0f, 1.0f}, {1.0f, 0.25f}};
    optest::expectParamSpecs(
        "Propagate",
        {
            {.name = "sides",
             .defaultValue = std::string("both"),
             .description = "Where barbs grow: both sides of the vane, one side, or all around "
                            "the shaft (plumes, down)",
             .choices = {"both", "left", "right", "around"}},
            {.name = "count",
             .defaultValue = 40LL,
             .description = "Barbs per side, spread evenly from start to end (around: twice "
                            "this, spiralling round the shaft)",
             .hardMin = 0.0,
             .hardMax = 100000.0,
             .softMin = 0.0,
             .softMax = 200.0,
             .animatable = false},
            {.name = "start",
             .defaultValue = 0.15,
             .description = "Where barbs begin along the shaft, 0 root .. 1 tip",
             .hardMin = 0.0,
             .hardMax = 1.0},
            {.name = "end",
             .defaultValue = 1.0,
             .description = "Where barbs end along the shaft, 0 root .. 1 tip",
             .hardMin = 0.0,
             .hardMax = 1.0},
            {.name = "segments",
             .defaultValue = 6LL,
             .description = "Segments per barb",
             .hardMin = 1.0,
             .hardMax = 256.0,
             .softMin = 1.0,
             .softMax = 20.0,
             .animatable = false},
            {.name = "length",
             .defaultValue = 0.3,
             .description = "Barb length at the widest point of the vane (mappable, per shaft)",
             .unit = "length",
             .hardMin = 0.0,
             .softMin = 0.0,
             .softMax = 1.0},
            {.name = "lengthProfile",
             .defaultValue = outline,
             .description = "Barb length along the shaft, root to tip: the vane's outline"},
            {.name = "asymmetry",
             .defaultValue = 0.0,
             .description = "Left vane shorter, right longer (-1..1): flight feathers",
             .hardMin = -1.0,
             .hardMax = 1.0,
             .showRule = onVanes},
            {.name = "angle",
             .defaultValue = 50.0,
             .description = "Degrees from the shaft toward the barb's side (mappable, per "
                            "shaft); 90: straight out",
             .unit = "angle",
             .softMin = 0.0,
             .softMax = 90.0},
            {.name = "angleProfile",
             .defaultValue = Ramp(1.0f),
             .description = "Angle along the shaft, root to tip (times angle)"},
            {.name = "curl",
             .defaultValue = 20.0,
             .description = "Degrees each barb bends within the vane over its length "
                            "(positive: toward the tip)",
             .unit = "angle",
             .softMin = -90.0,
             .softMax = 90.0,
             .group = "Shape"},
            {.name = "curlProfile",
             .defaultValue = Ramp(1.0f),
             .description = "Curl along the shaft, root to tip (times curl)",
             .group = "Shape"},
            {.name = "lift",
             .defaultValue = 0.0,
             .description = "Degrees the barbs rise out of the vane at the shaft (toward the "
                            "scalp normal)",
             .unit = "angle",
             .softMin = -90.0,
             .softMax = 90.0,
             .group = "Shape",
             .showRule = onVanes},
            {.name = "droop",
             .defaultValue = 10.0,
             .description = "Degrees the barbs bend down out of the vane over their length (a "
                            "cupped vane; around: back toward the root)",
             .unit = "angle",
             .softMin = -90.0,
             .softMax = 90.0,
             .group = "Shape"},
            {.name = "splits",
             .defaultValue = 0.0,
             .description = "Gaps per vane: neighbouring barbs gather into this many groups, as "
                            "in a ruffled feather (0: none); written to clumpId",
             .hardMin = 0.0,
             .softMin = 0.0,
             .softMax = 10.0,
             .group = "Splits"},
            {.name = "splitAmount",
             .defaultValue = 0.6,
             .description = "How far the barbs of a split gather toward its middle barb at "
                            "their tips, 0-1",
             .unit = "fraction",
             .hardMin = 0.0,
             .hardMax = 1.0,
             .group = "Splits"},
            {.name = "lengthRandom",
             .defaultValue = 0.1,
             .description = "Each barb's length up to this share more or less, at random",
             .unit = "fraction",
             .hardMin = 0.0,
             .hardMax = 1.0,
             .group = "Random"},
            {.name = "angleRandom",
             .defaultValue = 3.0,
             .description = "Up to this many degrees more or less angle per barb, at random",
             .unit = "angle",
             .softMin = 0.0,
             .softMax = 20.0,
             .group = "Random"},
            {.name = "down",
             .defaultValue = 0.0,
             .description = "The down zone (afterfeather): from start up to this far along the "
                            "shaft (0 root .. 1 tip) the barbs are soft and curly, the vane's "
                            "begin past it (0: none); isDown 1 on them, for HairColor's "
                            "downColor",
             .hardMin = 0.0,
             .hardMax = 1.0,
             .group = "Down"},
            {.name = "downCount",
             .defaultValue = 20LL,
             .description = "Down barbs per side in the down zone (around: twice this)",
             .hardMin = 0.0,
             .hardMax = 100000.0,
             .softMin = 0.0,
             .softMax = 100.0,
             .animatable = false,
             .group = "Down"},
            {.name = "downLength",
             .defaultValue = 1.0,
             .description = "Down barbs' length, times the vane's there",
             .hardMin = 0.0,
             .softMin = 0.0,
             .softMax = 2.0,
             .group = "Down"},
            {.name = "downCurl",
             .defaultValue = 140.0,
             .description = "Degrees each down barb curls over its length",
             .unit = "angle",
             .softMin = -360.0,
             .softMax = 360.0,
             .group = "Down"},
            {.name = "downFrizz",
             .defaultValue = 25.0,
             .description = "Degrees of random kink at every segment of a down barb, in and out "
                            "of the vane",
             .unit = "angle",
             .hardMin = 0.0,
             .softMin = 0.0,
             .softMax = 90.0,
             .group = "Down"},
            {.name = "downSegments",
             .defaultValue = 12LL,
             .description = "Segments per down barb",
             .hardMin = 1.0,
             .hardMax = 256.0,
             .softMin = 1.0,
             .softMax = 32.0,
             .animatable = false,
             .group = "Down"},
            {.name = "width",
             .defaultValue = 0.0,
             .description = "Barb width (0: the shaft's width where the barb grows)",
             .unit = "width",
             .hardMin = 0.0,
             .softMin = 0.0,
             .softMax = 0.05},
            {.name = "keepShaft",
             .defaultValue = true,
             .description = "Keep the shafts in the output (isShaft 1)",
             .animatable = false,
             .group = "Rachis"},
            {.name = "shaftWidth",
             .defaultValue = 0.0,
             .description = "The rachis's width at the root (0: none): the shafts become tubes "
                            "of this width, a mesh to skin into the character (velloranShape's "
                            "outRachis) for engines",
             .unit = "width",
             .hardMin = 0.0,
             .softMin = 0.0,
             .softMax = 0.2,
             .group = "Rachis"},
            {.name = "shaftWidthProfile",
             .defaultValue = taper,
             .description = "The rachis's width along the shaft, root to tip (times shaftWidth)",
             .group = "Rachis"},
            {.name = "shaftSides",
             .defaultValue = 6LL,
             .description = "Sides of the rachis tube (2: a flat ribbon in the vane plane)",
             .hardMin = 2.0,
             .hardMax = 32.0,
             .animatable = false,
             .group = "Rachis"},
            {.name = "rootOnShaft",
             .defaultValue = true,
             .description = "With a shaftWidth: barbs start on the rachis's surface, not its "
                            "center line, so an engine binds them to their own rachis",
             .group = "Rachis"},
            {.name = "groupId",
             .defaultValue = 0LL,
             .description = "The groom group the feathers export in (written to groupId; 0: not "
                            "set). Unreal gives each group its own material, LODs and physics",
             .hardMin = 0.0,
             .hardMax = 1048576.0,
             .softMin = 0.0,
             .softMax = 16.0,
             .animatable = false,
             .group = "Export"},
            {.name = "groupName",
             .defaultValue = std::string(),
             .description = "The group's name in engines (groom_group_name)",
             .group = "Export"},
            {.name = "seed",
             .defaultValue = 0LL,
             .description = "Random seed",
             .advanced = true,
             .animatable = false,
             .group = "Random"},
        });
    // Only length and angle are mappable.
    std::vector<std::string> mappable;
    // The names are gathered in declaration order and compared as a list, so declaring angle
    // before length would fail here too.
    for (const ParamSpec& spec : makeOperator("Propagate")->paramSpecs())
        if (spec.saysMappable())
            mappable.push_back(spec.name);
    EXPECT_EQ(mappable, (std::vector<std::string>{"length", "angle"}));
}

// Compares the channels the operator announces, in order, for settings that add a channel and
// settings that do not.
TEST(PropagateOp, DeclaresTheChannelsItWrites) {
    const std::vector<std::string> base{"featherId", "shaftU",      "side",        "barbIndex",
                                        "isShaft",   "clumpId",     "vaneU",       "vaneTipU",
                                        "vaneTipV",  "vaneNormalX", "vaneNormalY", "vaneNormalZ"};
    std::vector<std::string> withDown = base;
    // Position 9 lies between vaneTipV and vaneNormalX. The lists are compared element by element,
    // so the place of isDown counts as much as its presence.
    withDown.insert(withDown.begin() + 9, "isDown");
    std::vector<std::string> withGroup = base;
    withGroup.push_back("groupId");
    struct Case {
        const char* name;
        std::vector<Setting> settings;
        std::vector<std::string> channels;
    };
    // The default start is 0.15. A down value of 0.5 reaches past it and opens a down zone, so
    // isDown is announced; a down value of exactly 0.15 leaves a zone of no length and announces
    // nothing extra. Likewise groupId is announced only when it is not 0.
    const Case cases[] = {
        {"defaults", {}, base},
        {"down past start", {{"down", 0.5}}, withDown},
        {"down at start", {{"down", 0.15}}, base},
        {"group 1", {{"groupId", 1LL}}, withGroup},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        // An empty param means that the channel's name is fixed and does not come from a
        // parameter's value.
        for (const ChannelUse& use : propagate(c.settings)->channelsWritten()) {
            names.push_back(use.channel);
            EXPECT_TRUE(use.param.empty()) << use.channel;
        }
        EXPECT_EQ(names, c.channels) << c.name;
    }
}

// The node's name ends up in the feather layer, so two nodes that differ in name alone must not
// share a cached result. The test renames one node and expects both its cache key and its state
// hash to change.
TEST(PropagateOp, TheNodesNameKeysItsResult) {
    Graph graph;
    const uint32_t node = graph.addNode("Propagate");
    Operator& op = graph.nodeOperator(node);
    // Each call makes its own pass, so the key after the rename cannot be answered from anything
    // the earlier pass held.
    const auto key = [&] {
        EvaluationPass pass;
        return graph.cacheKey(node, EvalContext{}, pass);
    };
    op.name = "left wing";
    const uint64_t left = key();
    // The state hash is pinned to the name hashed with this seed, so a change of seed or hash
    // function in the operator must be repeated here.
    EXPECT_EQ(op.stateHash(), hashString(0x5a419b7d6c54870c, "left wing"));
    op.name = "right wing";
    EXPECT_NE(key(), left);
    EXPECT_NE(op.stateHash(), hashString(0x5a419b7d6c54870c, "left wing"));
}

// Checks the exact error texts. No input at all, an empty port and a port holding a scalp mesh are
// all reported as not connected, so a value of the wrong type is treated like a missing one.
TEST(PropagateOp, ReportsWhatItCannotGrow) {
    const auto shafts = straightShafts({4});
    EvalContext context;
    const auto run = [&](Operator& op, std::vector<PortValue> inputs) {
        return thrownMessage([&] { op.evaluate(context, inputs); });
    };
    const std::string notConnected = "Propagate: shafts input not connected";
    EXPECT_EQ(run(*propagate(), {}), notConnected);
    EXPECT_EQ(run(*propagate(), {PortValue{}}), notConnected);
    EXPECT_EQ(run(*propagate(), {PortValue{std::make_shared<const ScalpMesh>()}}), notConnected);
    // Valid shafts are passed so that the unknown choice for sides is the only thing that can
    // fail.
    EXPECT_EQ(run(*propagate({{"sides", std::string("diagonal")}}), {PortValue{shafts}}),
              "Propagate: sides must be both, left, right or around");
}

TEST(PropagateOp, MorePointsThanMemoryHoldsFailBeforeAnythingIsBuilt) {
    // 4 shafts x 2 sides x (100000 down + 100000 vane barbs) x 257 points, and the shafts.
    const auto shafts = straightShafts({2, 2, 2, 2});
    auto op = propagate({{"count", 100000LL},
                         {"segments", 256LL},
                         {"down", 1.0},
                         {"downCount", 100000LL},
                         {"downSegments", 256LL}});
    // 4 x 2 x 200000 x 257 is 411200000, and the shafts add 4 x 2 = 8 points, which the message
    // shortens to 411M. The vane barbs count in full although the down zone reaches the tip.
    const std::string expected = "Propagate: 411M points is more than memory holds: fewer barbs "
                                 "(count), fewer segments or fewer shafts";
    EXPECT_EQ(thrownMessage([&] { evaluateOn(*op, shafts); }), expected);
    // The millions are written the same way where the decimal point is a comma.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale leaves the current locale as it was, so nothing has to be restored before
    // skipping. The first half of the test has already run by then.
    if (std::setlocale(LC_ALL, "de_DE.utf8") == nullptr)
        GTEST_SKIP() << "no German locale to try the message in";
    const std::string message = thrownMessage([&] { evaluateOn(*op, shafts); });
    // The locale belongs to the whole process, so it is put back before the comparison and does
    // not reach later tests. It is restored from a copied string, because a later setlocale call
    // may overwrite the one returned earlier.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(message, expected);
}

TEST(PropagateOp, EachShaftIsFollowedByItsBarbsWithTheFeatherChannels) {
    const auto shafts = straightShafts({9, 5, 7});
    const auto out = evaluateOn(*propagate(), shafts);
    // With the defaults a shaft yields itself and 2 x 40 barbs, 81 strands, whatever its own point
    // count is. The shaft strands therefore sit at 0, 81 and 162.
    ASSERT_EQ(out->strandCount(), 3u * 81u);
    EXPECT_TRUE(out->validate());
    EXPECT_EQ(shaftStrands(*out), (std::vector<uint64_t>{0, 81, 162}));
    const std::vector<float> featherIds = stableStrandIds(shafts->ids.get());
    std::set<float> clumps;
    for (uint64_t k = 0; k < 3; ++k) {
        const uint64_t s = 81 * k;
        // A kept shaft passes through untouched: same id, same number of points, and positions
        // equal byte for byte rather than within a tolerance.
        EXPECT_EQ(out->ids.get()[s], shafts->ids.get()[k]);
        ASSERT_EQ(out->strandPointCount(s), shafts->strandPointCount(k));
        EXPECT_EQ(std::memcmp(out->strandPoints(s), shafts->strandPoints(k),
                              shafts->strandPointCount(k) * sizeof(Vec3f)),
                  0);
        std::set<float> shaftClumps;
        for (uint64_t i = s; i < s + 81; ++i) {
            EXPECT_EQ(channel(*out, "featherId")[i], featherIds[k]) << i;
            // The shaft's own strand carries the values that mark it as no barb: -1 for barbIndex
            // and clumpId, and 0 for side, which lies between left (-1) and right (1).
            if (i == s) {
                EXPECT_EQ(channel(*out, "barbIndex")[i], -1.0f);
                EXPECT_EQ(channel(*out, "clumpId")[i], -1.0f);
                EXPECT_EQ(channel(*out, "shaftU")[i], 0.0f);
                EXPECT_EQ(channel(*out, "side")[i], 0.0f);
                continue;
            }
            // Counts the barbs of one shaft from 0 to 79, the left side first. The strand at s +
            // 41 has b = 40, so it is barb 0 of the right side: barbIndex starts again on each
            // side.
            const uint64_t b = i - s - 1;
            const auto j = static_cast<float>(b % 40);
            EXPECT_EQ(channel(*out, "isShaft")[i], 0.0f);
            EXPECT_EQ(channel(*out, "barbIndex")[i], j);
            EXPECT_EQ(channel(*out, "side")[i], b < 40 ? -1.0f : 1.0f);
            // Barbs sit in the middle of equal slots between start and end, not on the ends
            // themselves. The first is at 0.15 + 0.85 x 0.5 / 40 = 0.160625 and the last at
            // 0.989375. The comparison is exact, so reordering this float arithmetic, here or in
            // the operator, can break it.
            EXPECT_EQ(channel(*out, "shaftU")[i], 0.15f + 0.85f * (j + 0.5f) / 40.0f);
            // Six segments need seven points.
            EXPECT_EQ(out->strandPointCount(i), 7u);
            shaftClumps.insert(channel(*out, "clumpId")[i]);
        }
        // One group per side, numbered apart from every other shaft's.
        EXPECT_EQ(shaftClumps.size(), 2u);
        clumps.insert(shaftClumps.begin(), shaftClumps.end());
    }
    EXPECT_EQ(clumps.size(), 6u);
    // Channels that are not in use are absent from the output, rather than present and filled with
    // zeros.
    EXPECT_EQ(out->strandChannel("isDown"), nullptr);
    EXPECT_EQ(out->strandChannel("groupId"), nullptr);

    const auto bare = evaluateOn(*propagate({{"keepShaft", false}}), shafts);
    EXPECT_EQ(bare->strandCount(), 3u * 80u);
    EXPECT_TRUE(shaftStrands(*bare).empty());
    // Leaving out the shafts must not renumber the barbs: their ids do not depend on keepShaft.
    EXPECT_EQ(barbIds(*bare), barbIds(*out));
}

// A shaft of one point and one whose points coincide have no direction to grow from. They still
// appear in the output, without barbs, so the total is 1 + 81 + 1 = 83 strands and the last shaft
// lies at 82.
TEST(PropagateOp, ShaftsThatCannotGrowAreCopiedWithTheirVaneReachingTheTip) {
    auto shafts = straightShafts({1, 6});
    shafts->addStrand(300, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {}, StrandRoot{});
    const auto out = evaluateOn(*propagate(), shafts);
    EXPECT_EQ(shaftStrands(*out), (std::vector<uint64_t>{0, 1, 82}));
    EXPECT_EQ(out->strandCount(), 83u);
    // Without a direction there is no vane plane, so the normal is zero, while vaneTipU still gets
    // the full value 1.
    for (const uint64_t s : {0u, 82u}) {
        EXPECT_EQ(channel(*out, "vaneTipU")[s], 1.0f);
        EXPECT_EQ(vaneNormal(*out, s), (Vec3f{0, 0, 0}));
    }
    EXPECT_LE(channel(*out, "vaneTipU")[1], 1.0f);
    EXPECT_GT(channel(*out, "vaneTipU")[1], 0.5f);
}

TEST(PropagateOp, ABarbWithoutBendsIsStraightAndStandsOutAtNinetyDegrees) {
    const auto shafts = straightShafts({5});
    // Each setting that bends, tilts or varies a barb is turned off and the outline is flat. A
    // barb is then 0.6 long in 6 segments, which puts its points exactly 0.1 apart.
    const auto out = evaluateOn(*propagate({{"angle", 90.0},
                                            {"curl", 0.0},
                                            {"droop", 0.0},
                                            {"angleRandom", 0.0},
                                            {"lengthRandom", 0.0},
                                            {"lengthProfile", Ramp(1.0f)},
                                            {"length", 0.6},
                                            {"count", 4LL}}),
                                shafts);
    ASSERT_EQ(out->strandCount(), 9u);
    // Along +x with up +y: the vane lies in x-z, the right side toward +z.
    for (uint64_t i = 1; i < 9; ++i) {
        const float side = channel(*out, "side")[i];
        const float t = channel(*out, "shaftU")[i];
        const Vec3f* p = out->strandPoints(i);
        for (uint64_t j = 0; j < 7; ++j) {
            // The shaft is 1 long, so x equals shaftU; the first barb stands at 0.15 + 0.85 x 0.5
            // / 4 = 0.25625 from root to tip. On the left side, point 6 ends at z = -0.6.
            EXPECT_NEAR(p[j].x, t * 1.0f, 1e-6f) << i;
            EXPECT_NEAR(p[j].y, 0.0f, 1e-6f) << i;
            EXPECT_NEAR(p[j].z, side * 0.1f * static_cast<float>(j), 1e-6f) << i;
        }
        EXPECT_EQ(vaneNormal(*out, i), (Vec3f{0, 1, 0}));
        // The barbs are equally long, so each one reaches the full vane width, and vaneTipV is 1.
        // Standing straight out, they do not advance along the shaft, so the tip has the same u as
        // the root.
        EXPECT_EQ(channel(*out, "vaneTipV")[i], 1.0f);
        EXPECT_FLOAT_EQ(channel(*out, "vaneU")[i], t);
        EXPECT_FLOAT_EQ(channel(*out, "vaneTipU")[i], t);
    }
}

// Without a scalp the vane faces world up, +y. A shaft that runs along +y itself leaves that
// direction useless as a normal, and the result then is +z.
TEST(PropagateOp, AStraightShaftsVaneNormalIsUpUnlessItStandsUpright) {
    auto shafts = straightShafts({4});
    shafts->addStrand(9, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}, {}, StrandRoot{});
    const auto out = evaluateOn(*propagate(), shafts);
    const std::vector<uint64_t> s = shaftStrands(*out);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(vaneNormal(*out, s[0]), (Vec3f{0, 1, 0}));
    EXPECT_EQ(vaneNormal(*out, s[1]), (Vec3f{0, 0, 1}));
    // The strand right after a shaft is its first barb, which must carry the same normal as its
    // shaft.
    EXPECT_EQ(vaneNormal(*out, s[1] + 1), (Vec3f{0, 0, 1}));
}

TEST(PropagateOp, AScalpTurnsTheVaneToItsNormal) {
    auto shafts = straightShafts({4});
    // Roots the shaft at the very place whose normal is asked of the scalp further down, so the
    // two can be compared exactly.
    shafts->roots.mutate(shafts->arrayMutex)[0] = StrandRoot{0, 0.2f, 0.2f};
    // A triangle in the x-z plane: its normal lies along y, one way or the other.
    auto scalp =
        std::make_shared<const ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}},
                                          std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    // The scalp comes in through the evaluation context under the name "scalp", not through the
    // operator's input ports.
    GraphInputs inputs;
    inputs.set("scalp", PortValue{scalp}, 1);
    EvalContext context;
    // The context keeps only a pointer, so inputs must stay alive until the evaluation is done.
    context.inputs = &inputs;
    const auto out = evaluateOn(*propagate(), shafts, &context);
    const Vec3f n = scalp->normalAt(StrandRoot{0, 0.2f, 0.2f});
    EXPECT_EQ(vaneNormal(*out, 0), n);
    // The same shaft, evaluated without that context, goes back to world up.
    EXPECT_EQ(vaneNormal(*evaluateOn(*propagate(), shafts), 0), (Vec3f{0, 1, 0}));
}

TEST(PropagateOp, DownBarbsAndAroundTheShaft) {
    const auto shafts = straightShafts({8});
    const auto down = evaluateOn(*propagate({{"down", 0.5}, {"downCount", 5LL}}), shafts);
    // One shaft and, on each side, 5 down barbs and 40 vane barbs: 1 + 2 x 45 = 91 strands.
    ASSERT_EQ(down->strandCount(), 1u + 2u * 45u);
    const std::vector<float>& isDown = channel(*down, "isDown");
    std::set<float> downClumps;
    for (uint64_t i = 1; i < down->strandCount(); ++i) {
        // Down barbs come first in a side's numbering: 0 to 4 are down and 5 to 44 are vane barbs.
        // The flag, the point count (12 segments make 13 points, 6 make 7) and the place before or
        // after 0.5 must all agree with that.
        const bool d = channel(*down, "barbIndex")[i] < 5.0f;
        EXPECT_EQ(isDown[i], d ? 1.0f : 0.0f) << i;
        EXPECT_EQ(down->strandPointCount(i), d ? 13u : 7u);
        EXPECT_EQ(channel(*down, "shaftU")[i] < 0.5f, d) << i;
        if (d)
            downClumps.insert(channel(*down, "clumpId")[i]);
    }
    EXPECT_EQ(downClumps.size(), 2u) << "one down group per side";
    // A down zone without down barbs still marks the channel.
    const auto bare = evaluateOn(*propagate({{"down", 0.5}, {"downCount", 0LL}}), shafts);
    EXPECT_EQ(bare->strandCount(), 81u);
    // The channel follows from the down zone, not from the number of down barbs, and covers the
    // shaft as well: 81 zeros.
    EXPECT_EQ(channel(*bare, "isDown"), std::vector<float>(81, 0.0f));

    // Around the shaft there is a single run of 2 x 10 barbs, numbered 0 to 19, with side 0 for
    // each because none belongs to a left or right vane. The non-zero lift and asymmetry are there
    // to show that they have no effect.
    const auto around = evaluateOn(*propagate({{"sides", std::string("around")},
                                               {"count", 10LL},
                                               {"lift", 40.0},
                                               {"asymmetry", 0.5}}),
                                   shafts);
    ASSERT_EQ(around->strandCount(), 21u);
    for (uint64_t i = 1; i < 21; ++i) {
        EXPECT_EQ(channel(*around, "side")[i], 0.0f);
        EXPECT_EQ(channel(*around, "barbIndex")[i], static_cast<float>(i - 1));
    }
    // Lift and asymmetry act only on vanes.
    const auto plain =
        evaluateOn(*propagate({{"sides", std::string("around")}, {"count", 10LL}}), shafts);
    EXPECT_EQ(around->contentHash(), plain->contentHash());
}

// The budget must thin the barbs in a steady way: a smaller budget keeps a subset of what a larger
// one keeps, so barbs only disappear as it shrinks and none is swapped for another.
TEST(PropagateOp, APointBudgetThinsBarbsByTheirKeysAloneAndNeverAShaft) {
    const auto shafts = straightShafts({16, 16, 16});
    const auto thinned = [&](double budget, long long seed) {
        EvalContext context;
        context.pointBudget = budget;
        return evaluateOn(*propagate({{"seed", seed}}), shafts, &context);
    };
    const auto full = thinned(0.0, 0);
    // A budget of 0 means no limit: 48 shaft points and 240 barbs of 7 points, 1728 in total.
    EXPECT_EQ(full->pointCount(), 3u * 16u + 3u * 80u * 7u);
    const auto some = thinned(1000.0, 0);
    const auto few = thinned(500.0, 0);
    EXPECT_EQ(shaftStrands(*some).size(), 3u);
    EXPECT_EQ(shaftStrands(*few).size(), 3u);
    // Shafts are kept whatever the budget, so 1000 points leave room for about (1000 - 48) / 7 =
    // 136 barbs and 500 for about 64. Barbs are kept or dropped by their own keys, so the totals
    // only come near the budget, hence the wide tolerances.
    EXPECT_NEAR(static_cast<double>(some->pointCount()), 1000.0, 150.0);
    EXPECT_NEAR(static_cast<double>(few->pointCount()), 500.0, 120.0);
    const std::set<uint64_t> all = barbIds(*full);
    const std::set<uint64_t> more = barbIds(*some);
    // The ids kept at 500 must be among those kept at 1000, and those among the full set.
    for (const uint64_t id : barbIds(*few))
        EXPECT_EQ(more.count(id), 1u) << id;
    for (const uint64_t id : more)
        EXPECT_EQ(all.count(id), 1u) << id;
    // A new seed may change the barbs' shapes but neither their ids nor which of them survive the
    // budget.
    EXPECT_EQ(barbIds(*thinned(1000.0, 7)), more) << "the seed does not choose";
    // A budget above the full 1728 points must give the same result as no budget at all.
    EXPECT_EQ(thinned(5000.0, 0)->contentHash(), full->contentHash());
}

TEST(PropagateOp, CarriesTheShaftsChannelsButNotOnesNamedLikeItsOwn) {
    auto shafts = straightShafts({5, 9});
    std::vector<float>& tone = shafts->addStrandChannel("tone", -2.0f);
    tone = {0.25f, 0.75f};
    // This name belongs to the operator, so the incoming 9 must vanish. The incoming groupId is
    // carried instead, because the operator writes that channel only when its own groupId
    // parameter is not 0.
    shafts->addStrandChannel("side", 9.0f);
    shafts->addStrandChannel("groupId", 7.0f);
    // Heat equals the point's index, so a value sampled between two points tells directly where on
    // the shaft it was taken.
    std::vector<float>& heat = shafts->addPointChannel("heat", 0.0f);
    for (uint64_t k = 0; k < 2; ++k)
        for (uint64_t j = 0; j < shafts->strandPointCount(k); ++j)
            heat[shafts->offsets.get()[k] + j] = static_cast<float>(j);

    const auto out = evaluateOn(*propagate(), shafts);
    // A carried channel keeps its default as well, while side has the operator's default of 0 in
    // place of the incoming 9.
    EXPECT_EQ(out->strandChannelDefault("tone"), -2.0f);
    EXPECT_EQ(out->strandChannelDefault("side"), 0.0f);
    for (uint64_t i = 0; i < out->strandCount(); ++i) {
        // The first shaft and its 80 barbs fill positions 0 to 80; the rest belongs to the second.
        const uint64_t k = i < 81 ? 0 : 1;
        const float t = channel(*out, "shaftU")[i];
        EXPECT_EQ(channel(*out, "tone")[i], tone[k]) << i;
        EXPECT_NE(channel(*out, "side")[i], 9.0f) << i;
        EXPECT_EQ(channel(*out, "groupId")[i], 7.0f) << i;
        // The points are evenly spaced, so shaftU times the number of segments gives the
        // fractional point index. On the five-point shaft the first barb has 0.160625 x 4 = 0.6425
        // as its heat, and 0.01 + 0.006425 = 0.016425 as its width, at every one of its points.
        const float shaftPoints = static_cast<float>(shafts->strandPointCount(k) - 1);
        const float* h = out->pointChannel("heat")->data() + out->offsets.get()[i];
        const float* w = out->widths.get().data() + out->offsets.get()[i];
        for (uint64_t j = 0; j < out->strandPointCount(i); ++j) {
            const bool shaft = channel(*out, "isShaft")[i] == 1.0f;
            // Barbs take the shaft's values where they grow; the shaft keeps its own.
            EXPECT_NEAR(h[j], shaft ? static_cast<float>(j) : t * shaftPoints, 1e-5f) << i;
            EXPECT_NEAR(w[j], 0.01f + 0.01f * (shaft ? static_cast<float>(j) : t * shaftPoints),
                        1e-6f)
                << i;
        }
    }

    // Now the parameters win: groupId 3 replaces the carried 7 on shafts and barbs alike, and a
    // width above 0 replaces the width taken from the shaft.
    const auto grouped = evaluateOn(*propagate({{"groupId", 3LL}, {"width", 0.002}}), shafts);
    for (uint64_t i = 0; i < grouped->strandCount(); ++i)
        EXPECT_EQ(channel(*grouped, "groupId")[i], 3.0f);
    for (uint64_t i = 0; i < grouped->strandCount(); ++i)
        if (channel(*grouped, "isShaft")[i] == 0.0f) {
            EXPECT_EQ(grouped->widths.get()[grouped->offsets.get()[i]], 0.002f);
        }
}

// Guides fed in directly must give the same result as the strands made from them beforehand. The
// reference is built from the guides, not from the first wavy strands, so anything the conversion
// to guides changes affects both sides alike.
TEST(PropagateOp, GuidesGrowLikeTheStrandsTheyAre) {
    const auto shafts = optest::wavyStrands(5, 8);
    const auto guides = guidesFromStrands(*shafts, false);
    auto op = propagate({{"shaftWidth", 0.02}});
    EvalContext context;
    // Calls evaluate itself because the input port has to hold a guide set here rather than
    // strands.
    const auto fromGuides = sharedInput<StrandSet>(op->evaluate(context, {PortValue{guides}}));
    const auto fromStrands = evaluateOn(*op, strandsFromGuides(*guides));
    EXPECT_EQ(fromGuides->contentHash(), fromStrands->contentHash());
}

TEST(PropagateOp, WritesAFeatherLayerOnlyWithARachisOrAnExportGroup) {
    // Shafts 0, 2 and 4 can carry a rachis. Shaft 1 has a single point and shaft 3 no length, so
    // the layer has to pass over them without losing the link between a feather and its shaft.
    auto shafts = straightShafts({5, 1, 4});
    shafts->addStrand(400, {{2, 2, 2}, {2, 2, 2}}, {}, StrandRoot{});
    shafts->addStrand(500, {{0, 5, 0}, {1, 5, 0}, {2, 5, 0}}, {}, StrandRoot{});
    auto earlier = std::make_shared<FeatherLayer>();
    shafts->feathers.push_back(earlier);

    // With neither a shaft width nor a group the list of layers is handed on unchanged; the
    // comparison is of pointers, so the earlier layer must be the same object.
    EXPECT_EQ(evaluateOn(*propagate(), shafts)->feathers, shafts->feathers);

    const auto out =
        evaluateOn(*propagate({{"shaftWidth", 0.1}, {"groupName", std::string("w")}}), shafts);
    ASSERT_EQ(out->feathers.size(), 2u);
    EXPECT_EQ(out->feathers[0], earlier);
    const FeatherLayer& layer = *out->feathers[1];
    EXPECT_EQ(layer.name, "wing");
    EXPECT_EQ(layer.groupId, 0);
    EXPECT_EQ(layer.groupName, "w");
    EXPECT_EQ(layer.shaftSides, 6);
    // The one-point and the zero-length shafts have no rachis.
    EXPECT_EQ(layer.featherOffsets, (std::vector<uint64_t>{0, 5, 9, 12}));
    const std::vector<float> featherIds = stableStrandIds(shafts->ids.get());
    // The layer stores as integers the same ids that the featherId channel holds as floats, and
    // only for the three shafts with a rachis. Its offsets have one entry more than there are
    // feathers: 5, 4 and 3 samples give 0, 5, 9, 12.
    EXPECT_EQ(layer.featherIds, (std::vector<int32_t>{static_cast<int32_t>(featherIds[0]),
                                                      static_cast<int32_t>(featherIds[2]),
                                                      static_cast<int32_t>(featherIds[4])}));
    const std::vector<float>& outIds = channel(*out, "featherId");
    // Shafts without a rachis are checked too: each output shaft's featherId must occur exactly
    // once among the expected ids.
    for (const uint64_t s : shaftStrands(*out))
        EXPECT_EQ(std::count(featherIds.begin(), featherIds.end(), outIds[s]), 1);
    // These two tables map a sample back to its source. Sample 7, for example, is point 2 of shaft
    // 2, which has four points, so its u is 2 / 3.
    const uint64_t shaftOf[] = {0, 0, 0, 0, 0, 2, 2, 2, 2, 4, 4, 4};
    const uint64_t pointOf[] = {0, 1, 2, 3, 4, 0, 1, 2, 3, 0, 1, 2};
    for (std::size_t i = 0; i < 12; ++i) {
        const RachisSample& s = layer.rachisSamples[i];
        EXPECT_EQ(s.position, shafts->strandPoints(shaftOf[i])[pointOf[i]]) << i;
        const float n = static_cast<float>(shafts->strandPointCount(shaftOf[i]) - 1);
        EXPECT_FLOAT_EQ(s.u, static_cast<float>(pointOf[i]) / n) << i;
        // For a shaft along +x with its normal up, the binormal points to +z, which is the right
        // side of the vane.
        EXPECT_EQ(s.normal, (Vec3f{0, 1, 0}));
        EXPECT_EQ(s.binormal, (Vec3f{0, 0, 1}));
    }

    const auto grouped =
        evaluateOn(*propagate({{"groupId", 5LL}, {"groupName", std::string("g")}}), shafts);
    const FeatherLayer* group = lastLayer(*grouped);
    // Had no layer been written, lastLayer would return the earlier one, so this must hold before
    // the fields below mean anything.
    ASSERT_NE(group, earlier.get());
    EXPECT_EQ(group->groupId, 5);
    // A group without a rachis still needs a layer for its id and name. It holds no feathers, and
    // its offsets are the single starting 0.
    EXPECT_EQ(group->featherOffsets, (std::vector<uint64_t>{0}));
    EXPECT_TRUE(group->featherIds.empty());
    EXPECT_TRUE(group->rachisSamples.empty());
}

TEST(PropagateOp, TheRachisMeshesAroundItsShaftAndRootsTheBarbsOnIt) {
    const auto shafts = straightShafts({5});
    // Runs once for a tube and once for the flat ribbon of two sides, since both must place the
    // barb roots in the same way.
    for (const long long sides : {6LL, 2LL}) {
        SCOPED_TRACE(sides);
        const auto out = evaluateOn(*propagate({{"shaftWidth", 0.1},
                                                {"shaftSides", sides},
                                                {"angle", 90.0},
                                                {"curl", 0.0},
                                                {"droop", 0.0},
                                                {"angleRandom", 0.0},
                                                {"shaftWidthProfile", Ramp(1.0f)}}),
                                    shafts);
        const FeatherLayer* layer = lastLayer(*out);
        ASSERT_NE(layer, nullptr);
        // Only the newest layer is meshed, so the single tube counted below is the one for this
        // shaft.
        const StrandMeshBuffers mesh = strandMeshBuffers({out->feathers.back()});
        EXPECT_EQ(mesh.tubeCount, 1u);
        const auto ring = static_cast<std::size_t>(sides);
        for (std::size_t k = 0; k < layer->rachisSamples.size(); ++k) {
            const RachisSample& s = layer->rachisSamples[k];
            // The radius is half the shaft width, 0.1 / 2, and the flat profile keeps it the same
            // from root to tip.
            EXPECT_EQ(s.radius, 0.05f);
            // Vertices are stored ring after ring, one ring per sample, and each ring starts on
            // the +binormal side. With two sides, sample 3 starts at vertex 6.
            EXPECT_EQ(mesh.positions[k * ring], s.position + s.binormal * s.radius) << k;
            for (std::size_t v = 0; v < ring; ++v)
                EXPECT_NEAR(length(mesh.positions[k * ring + v] - s.position), 0.05f, 1e-6f);
        }
        // Barbs growing straight out to the right root on the +B side of the tube, the left
        // ones on the -B side.
        for (uint64_t i = 1; i < out->strandCount(); ++i) {
            const float side = channel(*out, "side")[i];
            const Vec3f root = out->strandPoints(i)[0];
            EXPECT_NEAR(root.z, side * 0.05f, 1e-6f) << i;
            EXPECT_NEAR(root.y, 0.0f, 1e-6f) << i;
            EXPECT_NEAR(root.x, channel(*out, "shaftU")[i], 1e-6f) << i;
        }
    }
    // Without rootOnShaft the barbs start on the centre line.
    const auto centred =
        evaluateOn(*propagate({{"shaftWidth", 0.1}, {"rootOnShaft", false}}), shafts);
    // Exactly 0, since the roots then lie on the shaft itself, whose z is 0.
    for (uint64_t i = 1; i < centred->strandCount(); ++i)
        EXPECT_EQ(centred->strandPoints(i)[0].z, 0.0f);
}

// Every setting that changes how barbs are built at once, on bent shafts.
std::unique_ptr<Operator> propagateWithEverySetting() {
    // The down value of 0.4 lies past the default start of 0.15, so both down and vane barbs are
    // built, and the shaft width makes the operator write a layer too. The thread tests use this
    // to compare as many build paths as they can in one run.
    return propagate({{"down", 0.4},
                      {"splits", 4.0},
                      {"shaftWidth", 0.03},
                      {"shaftSides", 5LL},
                      {"seed", 3LL},
                      {"lift", 12.0},
                      {"asymmetry", 0.3},
                      {"groupId", 2LL}});
}

TEST(PropagateOp, SplitsGatherBarbsIntoGroupsTheClumpIdsName) {
    const auto shafts = straightShafts({12});
    // The two runs differ in seed, 1 against the default 0, as well as in splitAmount. Roots that
    // match exactly between them therefore depend on neither setting.
    const auto split = evaluateOn(*propagate({{"splits", 5.0}, {"seed", 1LL}}), shafts);
    const auto loose = evaluateOn(*propagate({{"splits", 5.0}, {"splitAmount", 0.0}}), shafts);
    std::set<float> clumps;
    for (uint64_t i = 1; i < split->strandCount(); ++i)
        clumps.insert(channel(*split, "clumpId")[i]);
    // Five splits on each of two sides make about 10 groups. The bounds are loose, so the test
    // does not fix the exact number.
    EXPECT_GE(clumps.size(), 4u);
    EXPECT_LE(clumps.size(), 20u);
    EXPECT_NE(split->contentHash(), loose->contentHash()) << "gathering moves the tips";
    // Gathering leaves every root where it grew.
    for (uint64_t i = 1; i < split->strandCount(); ++i)
        EXPECT_EQ(split->strandPoints(i)[0], loose->strandPoints(i)[0]) << i;
}

// Shafts may be built in any order by several threads, yet the result must not depend on it.
// Strands and layer are compared separately, once with vanes and once with barbs around the shaft.
TEST(PropagateOp, TheOutputAndLayerAreTheSameAtAnyThreadCount) {
    const auto shafts = optest::wavyStrands(300, 12);
    const auto run = [&](std::size_t threads, Operator& op) {
        const optest::ThreadCountScope scope(threads);
        EvalContext context;
        // Low enough that thinning takes place in these runs: 300 shafts with 2 x (20 x 13 + 40 x
        // 7) barb points each would make 324000 points without it. The check at the end of the
        // loop confirms that the budget took hold.
        context.pointBudget = 150000.0;
        return evaluateOn(op, shafts, &context);
    };
    for (const bool around : {false, true}) {
        auto op = propagateWithEverySetting();
        if (around)
            op->params().set("sides", std::string("around"));
        const auto one = run(1, *op);
        const auto all = run(0, *op);
        EXPECT_EQ(one->contentHash(), all->contentHash()) << around;
        const FeatherLayer* a = lastLayer(*one);
        const FeatherLayer* b = lastLayer(*all);
        // Stops the test before either pointer is used if a run wrote no layer.
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->featherOffsets, b->featherOffsets);
        EXPECT_EQ(a->featherIds, b->featherIds);
        ASSERT_EQ(a->rachisSamples.size(), b->rachisSamples.size());
        // Compared byte for byte, so even a rounding difference in the last digit between thread
        // counts shows up. The sizes are checked first, since the byte count is taken from one
        // side only.
        EXPECT_EQ(std::memcmp(a->rachisSamples.data(), b->rachisSamples.data(),
                              a->rachisSamples.size() * sizeof(RachisSample)),
                  0);
        EXPECT_LT(one->pointCount(), 160000u);
    }
}

TEST(ConcurrentPropagateOp, ShaftsBuildInParallelIntoTheirOwnSlots) {
    const auto shafts = optest::wavyStrands(64, 10);
    auto op = propagateWithEverySetting();
    // Runs inside a lambda so that the scope for one thread has ended before the scope for four
    // threads starts. Both evaluations use the same operator object, so the first must leave
    // nothing behind in it that changes the second.
    const auto serial = [&] {
        const optest::ThreadCountScope scope(1);
        return evaluateOn(*op, shafts);
    }();
    const optest::ThreadCountScope scope(4);
    EXPECT_EQ(evaluateOn(*op, shafts)->contentHash(), serial->contentHash());
}

} // namespace
} // namespace velloran
