/*
 * Compiles short script texts, runs them on small strand sets and compares the resulting channels,
 * error messages or content hashes. Successful runs mostly go through applied(), which works on a
 * copy so the incoming strands stay available for comparison, while failing runs go through
 * applyError(), which turns a thrown ScriptError into its text. The three-strand fixture has 4, 3
 * and 5 points, so strand 1 owns points 4 to 6, and many expected values rest on that layout. The
 * thread tests change a shared setting and put it back to 0. The last test calls the strand
 * geometry functions directly, without a script.
 */
#include "expression/Script.h"

#include "expression/ExpressionError.h"
#include "expression/scriptGeometry.h"
#include "expressionFixtures.h"
#include "strands/HairColor.h"
#include "strands/Polyline.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace velloran {
namespace {

using exprtest::near;

// Takes the writes before the params, the reverse of Script::compile, so that texts without params
// can leave them out. The writes name the variables and channels a text assigns; $ locals are not
// listed, as the loop tests with an empty list show.
Script compiled(const std::string& text, const std::vector<std::string>& writes,
                const std::vector<ScriptParam>& params = {}) {
    return Script::compile(text, params, writes);
}

// The output of running the script on a copy of the strands.
std::shared_ptr<StrandSet> applied(const std::string& text, const std::vector<std::string>& writes,
                                   const StrandSet& in, const ScriptInputs& inputs = {},
                                   const std::vector<ScriptParam>& params = {},
                                   const std::vector<std::uint32_t>* indices = nullptr) {
    const Script script = compiled(text, writes, params);
    // The copy starts out equal to the input, so whatever the script leaves alone can be checked
    // against the original afterwards.
    auto out = std::make_shared<StrandSet>(in);
    // A null index list runs every strand; otherwise only the listed strands run.
    script.apply(*out, in, inputs, indices);
    return out;
}

// Gives the message of the ScriptError that apply() throws, or an empty string when nothing is
// thrown. A test can therefore compare with "" to demand success. An exception of another type
// passes through and fails the test.
std::string applyError(const Script& script, StrandSet& out, const StrandSet& in,
                       const ScriptInputs& inputs = {}) {
    try {
        script.apply(out, in, inputs);
    } catch (const ScriptError& error) {
        // Errors raised while running belong to no line of the script text, so their line is 0.
        EXPECT_EQ(error.line(), 0);
        return error.what();
    }
    return "";
}

// The reference points into the strand set, so the set must outlive its use. A temporary from
// applied() may be read only within the same full expression, as the colour test does.
const std::vector<float>& pointValues(const StrandSet& strands, const std::string& name) {
    const std::vector<float>* values = strands.pointChannel(name);
    EXPECT_NE(values, nullptr) << name;
    // Static, because the function returns a reference and a plain local would be gone by the time
    // the caller reads it.
    static const std::vector<float> none;
    return values ? *values : none;
}

TEST(Script, ABlockMayExecuteExactlyItsBudget) {
    const auto strands = exprtest::threeStrands();
    // 2 to start the loop, 9 per pass, 4 for the last test, then 2 per plain statement: 10000.
    const std::string loop = "per strand { for $i in 0 .. 1110 { } $a = 1; ";
    // The passes cost 9 * 1110 = 9990 steps, and 2 + 4 + 2 + 2 around them bring the total to
    // exactly 10000, which is still allowed.
    EXPECT_NO_THROW(applied(loop + "$b = 1; }", {}, *strands));
    // The minus sign adds to the cost of the last statement, which is enough to take the same loop
    // over the limit.
    const Script over = compiled(loop + "$b = -1; }", {});
    StrandSet out(*strands);
    EXPECT_EQ(applyError(over, out, *strands),
              "the per strand block ran past its budget of 10000 steps for one strand: a loop "
              "runs too long");

    // Points have a budget of their own, counted for one point at a time: 2000 passes at 9 steps
    // come to 18000.
    const Script points = compiled("per point { for $i in 0 .. 2000 { } }", {});
    EXPECT_EQ(applyError(points, out, *strands),
              "the per point block ran past its budget of 10000 steps for one point: a loop runs "
              "too long");

    // Many strands overrunning on many threads still report once.
    const auto many = exprtest::manyStrands(2000);
    StrandSet manyOut(*many);
    EXPECT_EQ(applyError(over, manyOut, *many),
              "the per strand block ran past its budget of 10000 steps for one strand: a loop "
              "runs too long");
}

TEST(Script, WidthsAndColoursAreStoredWithinTheirRanges) {
    auto bare = exprtest::threeStrands();
    // Without incoming widths the run has to create them, which the first two runs below rely on.
    bare->widths.reset();
    // Out-of-range results are clamped when stored, not rejected: the width -0.5 becomes 0, and
    // the colour [2, -1, 0.5] becomes 1, 0 and 0.5 in its three channels.
    const auto out =
        applied("per point { width = -0.5; color = [2, -1, 0.5]; }", {"width", "color"}, *bare);
    EXPECT_EQ(out->widths.get(), std::vector<float>(12, 0.0f));
    EXPECT_EQ(pointValues(*out, "colorR"), std::vector<float>(12, 1.0f));
    EXPECT_EQ(pointValues(*out, "colorG"), std::vector<float>(12, 0.0f));
    EXPECT_EQ(pointValues(*out, "colorB"), std::vector<float>(12, 0.5f));
    // The strand colours are the strand block's: here the incoming colour, the default hair's.
    ASSERT_NE(out->strandChannel("colorR"), nullptr);
    EXPECT_EQ((*out->strandChannel("colorR"))[1], defaultHairColor().x);

    const std::string onlyEight = "per strand { if (id == 8) { width = 0.3; } }";
    // Strand 1 has id 8, so only points 4 to 6 get 0.3; the points whose strand skips the
    // assignment need a value too and get 1.
    const auto created = applied(onlyEight, {"width"}, *bare);
    const std::vector<float> createdExpected = {1, 1, 1, 1, 0.3f, 0.3f, 0.3f, 1, 1, 1, 1, 1};
    EXPECT_EQ(created->widths.get(), createdExpected) << "widths made one per point at 1";
    const auto strands = exprtest::threeStrands();
    // The same script on strands that already have widths must fall back on those instead of 1.
    const auto kept = applied(onlyEight, {"width"}, *strands);
    std::vector<float> keptExpected = strands->widths.get();
    for (std::size_t i = 4; i < 7; ++i)
        keptExpected[i] = 0.3f;
    EXPECT_EQ(kept->widths.get(), keptExpected) << "an if false for a strand keeps its widths";
}

// Within a strand the points run from root to tip, and prev reads what the run has already stored
// for the point before. The first run moves P and so sees moved neighbours; the second leaves P
// alone and sees the incoming ones.
TEST(Script, PrevFollowsWhatTheRunWrote) {
    const auto strands = exprtest::threeStrands();
    const auto moved = applied("per point { channel.prevy = prev.P.y; P = P + [0, 10, 0]; }",
                               {"P", "channel.prevy"}, *strands);
    const auto still =
        applied("per point { channel.prevy = prev.P.y; }", {"channel.prevy"}, *strands);
    const std::vector<Vec3f>& points = strands->points.get();
    for (std::size_t s = 0; s < strands->strandCount(); ++s) {
        const std::uint64_t first = strands->offsets.get()[s];
        for (std::uint64_t k = 0; k < strands->strandPointCount(s); ++k) {
            const std::uint64_t i = first + k;
            // A root has no point before it, so prev gives the root itself.
            const float before = k == 0 ? points[i].y : points[i - 1].y;
            // prev.P is read before P is assigned, so a root still sees its own incoming height,
            // while later points see their neighbour 10 higher.
            EXPECT_EQ(pointValues(*moved, "prevy")[i], k == 0 ? before : before + 10.0f) << i;
            EXPECT_EQ(pointValues(*still, "prevy")[i], before) << i;
            EXPECT_EQ(moved->points.get()[i], (points[i] + Vec3f{0, 10, 0}));
        }
    }
}

TEST(Script, ScriptBuiltinsWithoutGuidesOrScalpAndWithThem) {
    const auto strands = exprtest::threeStrands();
    // With no guides set, guidePoint() follows the strand itself. Each point of a strand gets the
    // same position, so one index per strand is enough to check.
    const auto halfway = applied("per point { P = guidePoint(0.5); }", {"P"}, *strands);
    EXPECT_TRUE(near(halfway->points.get()[1], {0.5f, 1.5f, 0.25f}));
    EXPECT_TRUE(near(halfway->points.get()[9], {3, 1.5f, 2})) << "halfway by arc length";

    // Weighting the tip by 10 lets one number show both ends. Shares outside 0 to 1 are limited to
    // the ends, not extrapolated.
    const auto ends = applied("per strand { channel.a = strandPoint(-1).y + strandPoint(2).y * "
                              "10; }",
                              {"channel.a"}, *strands);
    EXPECT_EQ((*ends->strandChannel("a"))[2], 40.0f) << "the root below 0, the tip above 1";

    const std::string onScalp = "per point { P = scalpNormal(P) + closestOnScalp(P) * 10; }";
    // Without a scalp the normal is straight up and the closest point is the queried point itself,
    // so its height 2 survives here; with the flat scalp below, the height drops to 0.
    const auto without = applied(onScalp, {"P"}, *strands);
    const auto scalp = exprtest::twoTriangleScalp();
    ScriptInputs withScalp;
    // The inputs hold a plain pointer, so the scalp must stay alive until the run is over.
    withScalp.scalp = scalp.get();
    const auto with = applied(onScalp, {"P"}, *strands, withScalp);
    EXPECT_TRUE(near(without->points.get()[2], Vec3f{0, 1, 0} + Vec3f{0.5f, 2, 0.25f} * 10.0f));
    EXPECT_TRUE(near(with->points.get()[2], Vec3f{0, 1, 0} + Vec3f{0.5f, 0, 0.25f} * 10.0f));
    EXPECT_TRUE(near(with->points.get()[11], Vec3f{0, 1, 0} + Vec3f{1, 0, 1} * 10.0f))
        << "off the square: its nearest corner";

    // The two guides end at different places, so the sum of z and y at the tip tells which one a
    // strand follows: 5.2 + 0 for strands 0 and 1, and 2 + 7 = 9 for strand 2.
    std::vector<Guide> guides(2);
    guides[0].points = {{0.4f, 0, 0.2f}, {0.4f, 0, 5.2f}};
    guides[1].points = {{2.5f, 0, 2}, {2.5f, 7, 2}};
    ScriptInputs withGuides;
    withGuides.guides = &guides;
    const auto tips = applied("per strand { channel.a = guidePoint(1).z + guidePoint(1).y; }",
                              {"channel.a"}, *strands, withGuides);
    EXPECT_EQ(*tips->strandChannel("a"), (std::vector<float>{5.2f, 5.2f, 9}));
}

TEST(Script, LocalsCarryOverPointsAndStartAtZeroForEachStrand) {
    const auto strands = exprtest::threeStrands();
    // The if makes $k a local the next statement reads (it never runs).
    const auto out =
        applied("per strand { $length = 100; }\n"
                "per point { if (pointIndex < 0) { $k = 0; } $k = $k + 1; channel.count = $k + "
                "length; }",
                {"channel.count"}, *strands);
    // The strand block's 100 reaches every point, while $k counts 1, 2, 3 and so on from the root.
    // It restarts at points 4 and 7, where the next strands begin; a count carried over would give
    // 105 at point 4.
    const std::vector<float> expected = {101, 102, 103, 104, 101, 102,
                                         103, 101, 102, 103, 104, 105};
    EXPECT_EQ(pointValues(*out, "count"), expected) << "a local named length hides the variable";
}

// A script that does not fit the strands or inputs must fail before it changes the output. The
// hashes taken before and after show that even a valid assignment beside the bad one, such as P
// here, has not been carried out.
TEST(Script, ChecksComeBeforeAnyWrite) {
    auto strands = exprtest::threeStrands();
    strands->addStrandChannel("density", 0.5f);
    strands->addPointChannel("mark", 0.25f);
    const Script perPoint =
        compiled("per point { channel.density = 1; P = P * 2; }", {"P", "channel.density"});
    // Copied after the channels are added, so the output has the same layout as the input and only
    // the kind of block is at fault.
    StrandSet out(*strands);
    const std::uint64_t before = out.contentHash();
    EXPECT_EQ(applyError(perPoint, out, *strands),
              "channel.density is a strand channel on the strands coming in: write it in the per "
              "strand block");
    EXPECT_EQ(out.contentHash(), before);
    const Script perStrand = compiled("per strand { channel.mark = 1; }", {"channel.mark"});
    EXPECT_EQ(applyError(perStrand, out, *strands),
              "channel.mark is a point channel on the strands coming in: write it in the per point "
              "block");

    const Script move = compiled("per point { P = P * 2; }", {"P"});
    // An output with a different set of strands is refused, since apply() expects output and input
    // to correspond.
    StrandSet other(*exprtest::manyStrands(3));
    const std::uint64_t otherBefore = other.contentHash();
    EXPECT_EQ(applyError(move, other, *strands), "the strands do not match");
    EXPECT_EQ(other.contentHash(), otherBefore);

    const Script twoParams =
        compiled("per point { }", {}, {{"a", ScriptParamNumber, {}}, {"b", ScriptParamNumber, {}}});
    ScriptInputs one;
    // The script declares two params and gets one value; the count has to match even though its
    // block reads neither.
    one.params.resize(1);
    EXPECT_EQ(applyError(twoParams, out, *strands, one), "a value for every param is needed");
    EXPECT_EQ(applyError(Script(), out, *strands), "") << "an empty script applies nothing";
}

TEST(Script, AnIndexListRunsOnlyThoseStrands) {
    auto strands = exprtest::threeStrands();
    // Adds strand 3 with no points, so the list below also covers a strand that has nothing to
    // run.
    strands->addStrand(10, {}, {}, {});
    // Strand 1 is left out, and 99 lies past the last strand, which must be ignored and not raise
    // an error.
    const std::vector<std::uint32_t> listed = {0, 2, 3, 99};
    const auto out = applied("per point { P = P + [0, 0, 5]; channel.mark = 1; }",
                             {"P", "channel.mark"}, *strands, {}, {}, &listed);
    for (std::uint64_t i = 0; i < strands->pointCount(); ++i) {
        // Points 4 to 6 belong to the unlisted strand 1. They keep their positions, and the newly
        // created mark channel holds 0 there.
        const bool run = i < 4 || i >= 7;
        EXPECT_EQ(out->points.get()[i], (strands->points.get()[i] + Vec3f{0, 0, run ? 5.0f : 0.0f}))
            << i;
        EXPECT_EQ(pointValues(*out, "mark")[i], run ? 1.0f : 0.0f) << i;
    }
    EXPECT_EQ(out->strandPointCount(3), 0u) << "a strand without points is left as it is";
}

// The strand index over ten, plus a hundredth per point.
class StrandIndexField final : public ScriptParamField {
public:
    float atStrand(const StrandSet&, std::uint64_t strand) const override {
        return static_cast<float>(strand) / 10.0f;
    }
    // The point is counted from its strand's root: point 2 of strand 1 gives 0.1 + 0.02 = 0.12,
    // although its index in the whole set is 6.
    float atPoint(const StrandSet&, std::uint64_t strand, std::uint64_t point) const override {
        return static_cast<float>(strand) / 10.0f + static_cast<float>(point) / 100.0f;
    }
    // Says that the value varies along a strand, so the point block's $amount comes from
    // atPoint(). The strand block still reads atStrand(), as the expected values of channel.s
    // show.
    bool perPoint() const override { return true; }
};

TEST(Script, ParamsReachTheirRegisters) {
    const auto strands = exprtest::threeStrands();
    // The inputs are matched to these by position, so the order here must agree with the indices
    // used below. The default 5 of n gives way to the 3 that is passed in.
    const std::vector<ScriptParam> params = {{"n", ScriptParamInt, 5.0},
                                             {"tint", ScriptParamColor, {}},
                                             {"profile", ScriptParamRamp, {}},
                                             {"amount", ScriptParamNumber, {}}};
    Ramp profile;
    // A straight line from 0 at the root to 2 at the tip, so $profile(t) * 10 adds 20 at the last
    // point of a strand.
    profile.keys = {{0, 0}, {1, 2}};
    profile.linear = true;
    ScriptInputs inputs;
    inputs.params.resize(4);
    inputs.params[0].value = {3, 0, 0};
    inputs.params[1].value = {0.1f, 0.2f, 0.3f};
    inputs.params[2].ramp = &profile;
    inputs.params[3].field = std::make_shared<const StrandIndexField>();
    const auto out = applied("per strand { channel.s = $amount; }\n"
                             "per point { channel.p = $n + $tint.g + $profile(t) * 10 + $amount * "
                             "1000; }",
                             {"channel.s", "channel.p"}, *strands, inputs, params);
    EXPECT_EQ(*out->strandChannel("s"), (std::vector<float>{0, 0.1f, 0.2f}));
    // Strand 1, point 2: 3 + 0.2 + 2 * 10 + (0.1 + 0.02) * 1000.
    EXPECT_NEAR(pointValues(*out, "p")[6], 3.0f + 0.2f + 20.0f + 120.0f, 1e-3f);
    // The other inputs stay as they were; only the ramp is taken away, so the 1 in the expected
    // values is the script's own constant.
    inputs.params[2].ramp = nullptr;
    const auto noRamp = applied("per point { channel.p = $profile(t) + 1; }", {"channel.p"},
                                *strands, inputs, params);
    EXPECT_EQ(pointValues(*noRamp, "p"), std::vector<float>(12, 1.0f)) << "a missing ramp reads 0";
}

TEST(Script, ColourComesFromPointChannelsThenStrandChannelsThenMelanin) {
    const std::string read = "per point { channel.r = color.r; }";
    // Each step adds a source of higher rank and leaves the lower ones in place, so a changed
    // result shows that the new source wins and not merely that it is read.
    auto strands = exprtest::threeStrands();
    // With neither colour channels nor melanin, the default hair colour is read.
    EXPECT_EQ(pointValues(*applied(read, {"channel.r"}, *strands), "r")[0], defaultHairColor().x);
    strands->addStrandChannel("melanin", 0.9f);
    const float melaninRed = pointValues(*applied(read, {"channel.r"}, *strands), "r")[0];
    EXPECT_NE(melaninRed, defaultHairColor().x);
    for (const char* name : {"colorR", "colorG", "colorB"})
        strands->addStrandChannel(name, 0.25f);
    EXPECT_EQ(pointValues(*applied(read, {"channel.r"}, *strands), "r")[5], 0.25f);
    for (const char* name : {"colorR", "colorG", "colorB"})
        strands->addPointChannel(name, 0.75f);
    EXPECT_EQ(pointValues(*applied(read, {"channel.r"}, *strands), "r")[5], 0.75f);
}

// Combines a random number per strand, noise, a local passed from the strand block to the point
// block, and writes to P, width and a new channel, so an effect of thread scheduling has many
// places to show.
const char* const busyScript =
    "per strand { $r = rand; width = 0.01 + $r * 0.01; }\n"
    "per point { P = P + vnoise(P * 3 + [0, $r, 0]) * t * 0.1; channel.shade = fbm(P) + $r; }";

// Reduces a run's output to one number, so two runs can be compared without walking their points.
std::uint64_t busyRunHash(const StrandSet& strands) {
    return applied(busyScript, {"P", "width", "channel.shade"}, strands)->contentHash();
}

TEST(Script, GivesTheSameStrandsAtOneAndEightThreads) {
    const auto strands = exprtest::manyStrands(5000);
    setThreadCount(1);
    const std::uint64_t one = busyRunHash(*strands);
    setThreadCount(8);
    const std::uint64_t eight = busyRunHash(*strands);
    // The setting outlives the test, so it goes back to 0 before the comparison.
    setThreadCount(0);
    EXPECT_EQ(one, eight);
}

// Strands run on several threads at once share the run's targets, stop flag and message.
TEST(ConcurrentScript, StrandsOfOneRunOnSeveralThreads) {
    const auto strands = exprtest::manyStrands(400);
    const std::uint64_t serial = busyRunHash(*strands);
    setThreadCount(4);
    EXPECT_EQ(busyRunHash(*strands), serial);
    // Strands with an index of 0.3 or less finish normally while the others overrun at 5000 passes
    // of 9 steps, so the stop has to work with both kinds in the same run.
    const Script over = compiled("per strand { if (index > 0.3) { for $i in 0 .. 5000 { } } }", {});
    StrandSet out(*strands);
    EXPECT_EQ(applyError(over, out, *strands),
              "the per strand block ran past its budget of 10000 steps for one strand: a loop "
              "runs too long");
    setThreadCount(0);
}

TEST(ScriptGeometry, PointsAtArcSharesAndTangents) {
    const std::vector<Vec3f> points = {{0, 0, 0}, {1, 0, 0}, {1, 3, 0}};
    std::vector<float> shares(3);
    // The segments are 1 and 3 long, so the shares are 0, 0.25 and 1.
    normalizedArcLengths(points.data(), 3, shares.data());
    EXPECT_EQ(pointAtArcShare(points.data(), shares.data(), 3, -1), points[0]);
    // NaN counts as the root, so a bad share still gives a point on the strand.
    EXPECT_EQ(pointAtArcShare(points.data(), shares.data(), 3, std::nanf("")), points[0]);
    EXPECT_EQ(pointAtArcShare(points.data(), shares.data(), 3, 2), points[2]);
    // Half of the length 4 is 2: the first segment uses up 1, and the rest goes 1 up the second,
    // giving (1, 1, 0).
    EXPECT_TRUE(near(pointAtArcShare(points.data(), shares.data(), 3, 0.5f), {1, 1, 0}));
    // No points give the zero vector, and a single point is returned for any share.
    EXPECT_EQ(pointAtArcShare(points.data(), shares.data(), 0, 0.5f), (Vec3f{}));
    EXPECT_EQ(pointAtArcShare(points.data(), shares.data(), 1, 0.5f), points[0]);
    // The ends use their only segment. The middle point uses the direction from its previous to
    // its next neighbour, (1, 3, 0) scaled to length 1.
    EXPECT_EQ(strandTangent(points.data(), 3, 0), (Vec3f{1, 0, 0}));
    EXPECT_EQ(strandTangent(points.data(), 3, 2), (Vec3f{0, 1, 0}));
    EXPECT_TRUE(near(strandTangent(points.data(), 3, 1), Vec3f{1, 3, 0} / std::sqrt(10.0f)));
    // With one point, or with points that coincide, there is no direction to normalize, so the
    // tangent is straight up.
    EXPECT_EQ(strandTangent(points.data(), 1, 0), (Vec3f{0, 1, 0}));
    const std::vector<Vec3f> same = {{1, 1, 1}, {1, 1, 1}};
    EXPECT_EQ(strandTangent(same.data(), 2, 0), (Vec3f{0, 1, 0}));
}

} // namespace
} // namespace velloran
