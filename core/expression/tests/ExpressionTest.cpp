/*
 * Tests a compiled Expression against strands, a scalp and an environment. An expression is built
 * from a text and a kind, then bound to a StrandSet, which finds its channels and the longest
 * strand. It is then evaluated per strand, per point, for a whole strand's points or for a bare
 * root. The first tests check the variables, channels and fallback values one group at a time. The
 * later ones require the ways of evaluating to agree float for float, whatever was asked before
 * and however many threads share one binding.
 */
#include "expression/Expression.h"

#include "expression/ExpressionContext.h"
#include "expression/ExpressionEnvironment.h"
#include "expression/ExpressionError.h"
#include "expression/ExpressionMap.h"
#include "expressionFixtures.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace velloran {
namespace {

using exprtest::near;
using enum exprtest::Variable;

Expression number(const std::string& text) { return Expression(text, {}, ExpressionKind::Number); }

// Gives the inputs themselves, without running the code. The array starts at 0, so a group that
// strandVariables leaves alone reads as 0 in the tests.
std::array<float, 31> variablesOf(const Expression& expression, const StrandSet& strands,
                                  std::uint64_t strand, const ScalpMesh* scalp) {
    std::array<float, 31> out{};
    expression.strandVariables(strands, strand, scalp, nullptr, out.data());
    return out;
}

// An empty string means that the text compiled for this kind. Exceptions of other types pass
// through and fail the test.
std::string errorOf(const std::string& text, ExpressionKind kind) {
    try {
        Expression(text, {}, kind);
    } catch (const ExpressionError& error) {
        return error.what();
    }
    return "";
}

TEST(Expression, RefusesTheWrongKindAndTooDeepCode) {
    EXPECT_EQ(errorOf("P", ExpressionKind::Number),
              "expression 'P' gives a vector; this takes a number (use .x, length(...) or "
              "dot(...))");
    EXPECT_EQ(errorOf("u * 2", ExpressionKind::Vector),
              "expression 'u * 2' gives a number; this takes a vector, e.g. [0, -1, 0] or "
              "normalize(N)");
    EXPECT_EQ(errorOf("P", ExpressionKind::Either), "");
    EXPECT_EQ(errorOf("u", ExpressionKind::Either), "");
    // Each level holds a vector on the stack: 41 levels fit in 128 floats, 43 do not.
    const auto nested = [](int levels) {
        // Each level leaves the 3 floats of its left operand waiting for the sum inside the
        // parentheses. 41 levels need 41 * 3 + 3 = 126 floats, and 43 need 132. That many
        // parentheses are within the parser's own limit, and the message carries no position,
        // unlike the parser's.
        std::string text;
        for (int k = 0; k < levels; ++k)
            text += "[1, 1, u] + (";
        text += "[1, 1, u]";
        return text + std::string(static_cast<std::size_t>(levels), ')');
    };
    EXPECT_EQ(errorOf(nested(41), ExpressionKind::Vector), "");
    EXPECT_EQ(errorOf(nested(43), ExpressionKind::Vector),
              "expression '" + nested(43) + "' is nested too deeply");
    // The depth counts floats and not values, so a vector alone takes 3.
    EXPECT_EQ(number("u").maxDepth(), 1u);
    EXPECT_EQ(Expression("P", {}, ExpressionKind::Vector).maxDepth(), 3u);
}

TEST(Expression, ReadFlagsFollowTheVariablesRead) {
    struct Case {
        const char* text;
        bool time, scalp, rest, shape, longest, point, pointGeometry;
    };
    // The flags tell which groups of inputs have to be computed. lift needs the scalp as well as
    // the strand's shape, and longest needs the shape and the pass over the set. pt and pointIndex
    // follow from a point's number alone, while t also needs the geometry, as it measures arc
    // length. The variables in the last row set none of these flags.
    const Case cases[] = {
        {"1", false, false, false, false, false, false, false},
        {"frame + time", true, false, false, false, false, false, false},
        {"N.y", false, true, false, false, false, false, false},
        {"lift", false, true, false, true, false, false, false},
        {"Pref.x", false, false, true, false, false, false, false},
        {"longest", false, false, false, true, true, false, false},
        {"pt + pointIndex", false, false, false, false, false, true, false},
        {"t", false, false, false, false, false, true, true},
        {"id + rand + index + faceId", false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        const VariableReads reads = number(c.text).reads();
        EXPECT_EQ(reads.time, c.time) << c.text;
        EXPECT_EQ(reads.scalp, c.scalp) << c.text;
        EXPECT_EQ(reads.restPosition, c.rest) << c.text;
        EXPECT_EQ(reads.shape, c.shape) << c.text;
        EXPECT_EQ(reads.longest, c.longest) << c.text;
        EXPECT_EQ(reads.pointVariables, c.point) << c.text;
        EXPECT_EQ(reads.pointGeometry, c.pointGeometry) << c.text;
    }
    EXPECT_EQ(variableIndex("pointIndex"), 23);
    EXPECT_EQ(variableIndex("u"), 0);
    // A whole vector has no single slot, so P gives -1; names are also case-sensitive, so Frame is
    // not frame.
    EXPECT_EQ(variableIndex("P"), -1);
    EXPECT_EQ(variableIndex("Frame"), -1);
}

TEST(Expression, RandIsStablePerIdAndIndexRunsFromZeroToOne) {
    auto strands = std::make_shared<StrandSet>();
    // The first and third strand share id 7, which tells a value taken from the id apart from one
    // taken from the strand's place in the set.
    for (const std::uint64_t id : {7u, 8u, 7u})
        strands->addStrand(id, {{0, 0, 0}, {0, 1, 0}}, {}, {});
    const Expression rand = number("rand");
    const float first = rand.evalStrand(*strands, 0, nullptr, nullptr);
    EXPECT_EQ(rand.evalStrand(*strands, 2, nullptr, nullptr), first) << "equal ids";
    EXPECT_NE(rand.evalStrand(*strands, 1, nullptr, nullptr), first);
    EXPECT_EQ(number("rand * 1").evalStrand(*strands, 0, nullptr, nullptr), first)
        << "the same in every expression and run";
    EXPECT_GE(first, 0.0f);
    EXPECT_LT(first, 1.0f);

    // index is the strand's place divided by count - 1, so three strands give 0, 0.5 and 1.
    const Expression index = number("index");
    EXPECT_EQ(index.evalStrand(*strands, 0, nullptr, nullptr), 0.0f);
    EXPECT_EQ(index.evalStrand(*strands, 1, nullptr, nullptr), 0.5f);
    EXPECT_EQ(index.evalStrand(*strands, 2, nullptr, nullptr), 1.0f);
    // With one strand count - 1 is 0, and index must give 0 and not the result of dividing by it.
    StrandSet one;
    one.addStrand(7, {{0, 0, 0}}, {}, {});
    EXPECT_EQ(index.evalStrand(one, 0, nullptr, nullptr), 0.0f);
    EXPECT_EQ(number("id").evalStrand(*strands, 1, nullptr, nullptr), 8.0f);
}

TEST(Expression, ScalpVariablesOnAndOffTheScalp) {
    const auto strands = exprtest::threeStrands();
    const auto scalp = exprtest::twoTriangleScalp();
    // The text names a member of each group checked below, because groups that the code does not
    // read are not filled in.
    const Expression all("u + v + P.x + N.x + Pref.x + faceId", {}, ExpressionKind::Number);
    struct Case {
        std::uint64_t strand;
        const ScalpMesh* scalp;
        float u, v;
        Vec3f position, normal, rest;
        float faceId;
    };
    // On the scalp the rest position differs from the current one, (1, 0, 0.5) against (0.5, 0,
    // 0.25), so mixing up the two meshes would show. Without a scalp both fall back to the
    // strand's first point and u and v to 0, but the face number stays the one stored with the
    // strand.
    const Case cases[] = {
        {0, scalp.get(), 0.5f, 0.25f, {0.5f, 0, 0.25f}, {0, 1, 0}, {1, 0, 0.5f}, 0},
        {1, scalp.get(), 0.3f, 0.5f, {0.3f, 0, 0.5f}, {0, 1, 0}, {0.6f, 0, 1}, 1},
        // Off the scalp: the strand's first point, an up normal, no UV.
        {2, scalp.get(), 0, 0, {2, 0, 2}, {0, 1, 0}, {2, 0, 2}, -1},
        {0, nullptr, 0, 0, {0.5f, 0, 0.25f}, {0, 1, 0}, {0.5f, 0, 0.25f}, 0},
    };
    for (const Case& c : cases) {
        const std::array<float, 31> v = variablesOf(all, *strands, c.strand, c.scalp);
        EXPECT_NEAR(v[U], c.u, 1e-6f) << "strand " << c.strand;
        EXPECT_NEAR(v[V], c.v, 1e-6f) << "strand " << c.strand;
        EXPECT_TRUE(near({v[X], v[X + 1], v[X + 2]}, c.position)) << "strand " << c.strand;
        EXPECT_TRUE(near({v[NX], v[NX + 1], v[NX + 2]}, c.normal)) << "strand " << c.strand;
        EXPECT_TRUE(near({v[PrefX], v[PrefX + 1], v[PrefX + 2]}, c.rest)) << "strand " << c.strand;
        EXPECT_EQ(v[FaceId], c.faceId) << "strand " << c.strand;
    }
    // Groups the code does not read stay 0.
    const std::array<float, 31> idOnly = variablesOf(number("id"), *strands, 0, scalp.get());
    EXPECT_EQ(idOnly[X], 0.0f);
    EXPECT_EQ(idOnly[Length], 0.0f);
}

TEST(Expression, ShapeVariables) {
    auto strands = exprtest::threeStrands();
    // This strand has a single point, so its length and reach are 0.
    strands->addStrand(10, {{5, 5, 5}}, {}, {});
    const auto scalp = exprtest::twoTriangleScalp();
    const Expression shape("length + reach + straightness + lift + tip.x", {},
                           ExpressionKind::Number);
    struct Case {
        std::uint64_t strand;
        float length, reach, straightness, lift;
        Vec3f tip;
    };
    // Strand 2 runs from (2, 0, 2) to (3, 4, 2), a reach of sqrt(1 + 16) along a path of length 5.
    // Its straightness is reach / length, about 0.82, and its lift is the part of the reach along
    // the normal, 4 / sqrt(17), about 0.97. The last strand would divide 0 by 0 in both: its
    // straightness counts as 1 and its lift as 0.
    const Case cases[] = {
        {0, 3, 3, 1, 1, {0.5f, 3, 0.25f}},
        {1, 2, 2, 1, -1, {0.3f, -2, 0.5f}},
        {2, 5, std::sqrt(17.0f), std::sqrt(17.0f) / 5.0f, 4.0f / std::sqrt(17.0f), {3, 4, 2}},
        {3, 0, 0, 1, 0, {5, 5, 5}},
    };
    for (const Case& c : cases) {
        const std::array<float, 31> v = variablesOf(shape, *strands, c.strand, scalp.get());
        EXPECT_NEAR(v[Length], c.length, 1e-5f) << "strand " << c.strand;
        EXPECT_NEAR(v[Reach], c.reach, 1e-5f) << "strand " << c.strand;
        EXPECT_NEAR(v[Straightness], c.straightness, 1e-5f) << "strand " << c.strand;
        EXPECT_NEAR(v[Lift], c.lift, 1e-5f) << "strand " << c.strand;
        EXPECT_TRUE(near({v[TipX], v[TipX + 1], v[TipX + 2]}, c.tip)) << "strand " << c.strand;
    }
}

TEST(Expression, PointVariablesRunByArcLength) {
    auto strands = exprtest::threeStrands();
    // The coincident points have no arc length to divide by, so t falls back to point number /
    // (count - 1): 0, 1/3, 2/3 and 1.
    strands->addStrand(10, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {}, {});
    const Expression t = number("t");
    // These are the distances 0, 1, 2, 4 and 5 along strand 2, divided by its length 5.
    const float byLength[] = {0, 0.2f, 0.4f, 0.8f, 1};
    const ChannelBinding binding = t.bind(*strands);
    for (std::uint64_t k = 0; k < 5; ++k)
        EXPECT_NEAR(t.evalPoint(*strands, 2, k, nullptr, &binding), byLength[k], 1e-6f) << k;
    for (std::uint64_t k = 0; k < 4; ++k)
        EXPECT_NEAR(t.evalPoint(*strands, 3, k, nullptr, &binding), static_cast<float>(k) / 3.0f,
                    1e-6f)
            << "coincident points, point " << k;
    // pt runs by point number and not by length: point 3 of 5 has pt 3/4 although its t is 0.8.
    // The terms are scaled apart, 75 + 3 + 0.03, so each one can be seen in the sum.
    const Expression pt = number("pt * 100 + pointIndex + pointP.y / 100");
    const ChannelBinding ptBinding = pt.bind(*strands);
    EXPECT_TRUE(ptBinding.perPoint);
    EXPECT_NEAR(pt.evalPoint(*strands, 2, 3, nullptr, &ptBinding), 75.0f + 3.0f + 0.03f, 1e-4f);
    EXPECT_EQ(pt.evalPoint(*strands, 2, 9, nullptr, &ptBinding),
              pt.evalStrand(*strands, 2, nullptr, &ptBinding))
        << "past the strand's end the strand's values stay";
    // Evaluated for the strand as a whole, t is that of the root, which is 0.
    EXPECT_EQ(t.evalStrand(*strands, 2, nullptr, nullptr), 0.0f);
}

TEST(Expression, LongestCountsOnlyPreviewedStrands) {
    auto strands = exprtest::threeStrands();
    const Expression longest = number("longest");
    // The strands are 3, 2 and 5 long, and longest is computed by bind and kept in the binding.
    EXPECT_NEAR(longest.bind(*strands).longest, 5.0f, 1e-6f);
    EXPECT_EQ(number("length").bind(*strands).longest, 0.0f) << "computed only when read";
    // The channel starts at 1, which leaves all strands in. Setting strand 2 to 0.4 takes out the
    // one of length 5, so 3 is left.
    strands->addStrandChannel("_preview", 1.0f);
    (*strands->mutableStrandChannel("_preview"))[2] = 0.4f;
    EXPECT_NEAR(longest.bind(*strands).longest, 3.0f, 1e-6f);
    (*strands->mutableStrandChannel("_preview"))[0] = std::nanf("");
    // A NaN takes a strand out as well, and of the three just the one of length 2 remains.
    EXPECT_NEAR(longest.bind(*strands).longest, 2.0f, 1e-6f);
    // Strand 0 is itself 3 long and left out, yet it reads 2: the value is the set's, taken from
    // the binding.
    const ChannelBinding binding = longest.bind(*strands);
    EXPECT_NEAR(longest.evalPoint(*strands, 0, 1, nullptr, &binding), 2.0f, 1e-6f);
}

TEST(Expression, ChannelsBindToStrandChannelsFirst) {
    auto strands = exprtest::threeStrands();
    std::vector<float>& tone = strands->addStrandChannel("tone", 0.0f);
    tone = {1, 2, 3};
    std::vector<float>& weight = strands->addPointChannel("weight", 0.0f);
    // Each point's weight is ten times its number in the whole set, so a strand read with a wrong
    // offset would give a different value.
    for (std::size_t i = 0; i < weight.size(); ++i)
        weight[i] = 10.0f * static_cast<float>(i);
    // This point channel shares its name with a strand channel, which has to win; otherwise tone
    // would read 99 here.
    strands->addPointChannel("tone", 99.0f);
    // The slots follow the order of the names: tone is 0, weight 1 and missing 2. A name found in
    // neither kind of channel binds to null and reads as 0, so the points of strand 1 give 2040,
    // 2050 and 2060.
    const Expression e = number("tone * 1000 + weight + missing");
    const ChannelBinding binding = e.bind(*strands);
    EXPECT_TRUE(binding.perPoint) << "weight is a point channel";
    EXPECT_EQ(binding.strandChannels[0], strands->strandChannel("tone"));
    EXPECT_EQ(binding.pointChannels[0], nullptr);
    EXPECT_EQ(binding.strandChannels[2], nullptr);
    EXPECT_EQ(binding.pointChannels[2], nullptr);
    // Strand 1's points are 4, 5, 6 of the set.
    for (std::uint64_t k = 0; k < 3; ++k)
        EXPECT_EQ(e.evalPoint(*strands, 1, k, nullptr, &binding),
                  2000.0f + 10.0f * static_cast<float>(4 + k));
    // A point channel read for the whole strand gives its value at the strand's first point: 2 *
    // 1000 + 10 * 4.
    EXPECT_EQ(e.evalStrand(*strands, 1, nullptr, &binding), 2040.0f) << "the first point";
    EXPECT_FALSE(number("tone").bind(*strands).perPoint);
    // Each bind gets a serial of its own, even for the same text on the same set, so two bindings
    // can be told apart.
    EXPECT_NE(number("u").bind(*strands).serial, number("u").bind(*strands).serial);
}

TEST(Expression, TimeAndFrameAreThoseOfTheEnvironmentItWasBuiltIn) {
    const auto strands = exprtest::threeStrands();
    // Built while no environment is in scope, so its time and frame stay 0, also when it is
    // evaluated inside the scope below.
    const Expression before = number("frame + time * 1000");
    EXPECT_EQ(before.evalStrand(*strands, 0, nullptr, nullptr), 0.0f) << "no environment";
    ExpressionEnvironment environment;
    environment.time = 2.0;
    environment.frame = 48.0;
    // The optional lets the expression be built inside the scope and outlive it.
    std::optional<Expression> inside;
    {
        const ExpressionContextScope scope(&environment);
        inside.emplace("frame + time * 1000", std::vector<ExpressionVariable>{},
                       ExpressionKind::Number);
        EXPECT_EQ(before.evalStrand(*strands, 0, nullptr, nullptr), 0.0f);
    }
    EXPECT_EQ(inside->time(), 2.0);
    EXPECT_EQ(inside->frame(), 48.0);
    // The scope has ended, but the values taken when the expression was built remain: 48 + 2 *
    // 1000.
    EXPECT_EQ(inside->evalStrand(*strands, 0, nullptr, nullptr), 2048.0f);
    EXPECT_EQ(number("F").evalRoot({}, nullptr), 0.0f);
}

TEST(Expression, BareRootsReadTheScalpOnly) {
    const auto scalp = exprtest::twoTriangleScalp();
    const Expression position("P", {}, ExpressionKind::Vector);
    EXPECT_TRUE(near(position.evalRootVector({0, 0.25f, 0.25f}, scalp.get()), {0.5f, 0, 0.25f}));
    // A bare root has no strand whose first point could stand in, so off the scalp P is 0. N still
    // points up, as the next check shows for a face number beyond the mesh's two triangles.
    EXPECT_EQ(position.evalRootVector({-1, 0.25f, 0.25f}, scalp.get()), (Vec3f{}));
    EXPECT_EQ(Expression("N", {}, ExpressionKind::Vector).evalRootVector({5, 0, 0}, scalp.get()),
              (Vec3f{0, 1, 0}));
    EXPECT_EQ(number("faceId").evalRoot({-1, 0, 0}, scalp.get()), -1.0f);
    // Without a strand, length and the channel tone read as 0, which leaves the face number 1.
    EXPECT_EQ(number("faceId + length + tone").evalRoot({1, 0, 0}, scalp.get()), 1.0f);
    // rand comes from the root's own numbers: the scalp does not matter, but swapping the two
    // weights changes it.
    const Expression rand = number("rand");
    EXPECT_EQ(rand.evalRoot({1, 0.5f, 0.25f}, nullptr),
              rand.evalRoot({1, 0.5f, 0.25f}, scalp.get()));
    EXPECT_NE(rand.evalRoot({1, 0.5f, 0.25f}, nullptr), rand.evalRoot({1, 0.25f, 0.5f}, nullptr));
}

TEST(Expression, RunGivesTheKindAskedFor) {
    const Expression vector("[1, 2, 3] / u", {}, ExpressionKind::Vector);
    // Fresh inputs are all 0, so u divides by zero in the first check.
    ExpressionInputs inputs;
    EXPECT_EQ(vector.runVector(inputs), (Vec3f{})) << "division by zero gives 0";
    inputs.variables[U] = 2.0f;
    EXPECT_EQ(vector.run(inputs), 0.5f) << "the x of a vector";
    EXPECT_EQ(vector.runVector(inputs), (Vec3f{0.5f, 1, 1.5f}));
    // u is 2 by now, and exp(2000) is far beyond the range of a float.
    const Expression scalar("exp(u * 1000)", {}, ExpressionKind::Number);
    EXPECT_EQ(scalar.run(inputs), 0.0f) << "an infinity gives 0";
    // A number run as a vector is repeated in all three components.
    EXPECT_EQ(Expression("u + 1", {}, ExpressionKind::Number).runVector(inputs), (Vec3f{3, 3, 3}));
}

// Values of every point of every strand of the set, through one binding.
std::vector<float> pointValues(const Expression& e, const StrandSet& strands,
                               const ChannelBinding& binding, const ScalpMesh* scalp,
                               std::size_t from, std::size_t step) {
    // The vector covers the points of the whole set. Strands that from and step leave out keep 0,
    // so a caller must compare just the strands it asked for: from 1 with step 8 evaluates 1, 9,
    // 17 and so on.
    std::vector<float> values(strands.pointCount());
    for (std::size_t s = from; s < strands.strandCount(); s += step) {
        // The offset is the number of the strand's first point in the set, so no two strands write
        // to the same elements.
        const std::uint64_t first = strands.offsets.get()[s];
        for (std::uint64_t k = 0; k < strands.strandPointCount(s); ++k)
            values[first + k] = e.evalPoint(strands, s, k, scalp, &binding);
    }
    return values;
}

// The text mixes inputs of the strand (P, rand, lift, u), of the point (t) and of a channel (tone)
// with noise and a curve, so a set used with it needs a tone channel to make that term count.
const char* const threadedText =
    "fbm(P * 4 + [t, rand, lift]) + curve(t, 0, 0, 2, 1, 1, 2) * u + tone";

TEST(Expression, GivesTheSameFloatsAtOneAndEightThreads) {
    auto strands = exprtest::manyStrands(3000);
    strands->addStrandChannel("tone", 0.25f);
    const auto scalp = exprtest::twoTriangleScalp();
    const Expression e(threadedText, {}, ExpressionKind::Number);
    const ChannelBinding binding = e.bind(*strands);
    // This run on the calling thread is the reference. The comparison below is exact, as dividing
    // the strands among threads must not change any step of the arithmetic.
    const std::vector<float> serial = pointValues(e, *strands, binding, scalp.get(), 0, 1);
    for (const std::size_t threads : {1u, 8u}) {
        setThreadCount(threads);
        std::vector<float> values(strands->pointCount());
        parallelFor(
            0, strands->strandCount(),
            [&](std::size_t s) {
                const std::uint64_t first = strands->offsets.get()[s];
                for (std::uint64_t k = 0; k < strands->strandPointCount(s); ++k)
                    values[first + k] = e.evalPoint(*strands, s, k, scalp.get(), &binding);
            },
            16);
        EXPECT_EQ(values, serial) << threads << " threads";
    }
    // The thread count outlasts this test, so it is not left at 8 for those that follow.
    setThreadCount(0);
}

// A map of where the root lies, per channel.
class StrandRootMap final : public ExpressionMap {
public:
    // The weights and the channel number make values differ between roots and between channels:
    // for u 0.2 and v 0.3, channel 0 gives 1.1 and channel 2 gives 1.6.
    float value(const StrandRoot& location, int channel) const override {
        return location.u * 4.0f + location.v + 0.25f * static_cast<float>(channel);
    }
};

// Many strands, one longer than a run of lanes and one without points, with a strand channel
// "tone" and a point channel "weight" that vary.
std::shared_ptr<StrandSet> strandsForRuns() {
    auto strands = exprtest::manyStrands(120);
    std::vector<Vec3f> longPoints;
    for (int k = 0; k < 150; ++k)
        longPoints.push_back({0.3f + 0.01f * std::sin(static_cast<float>(k)), 0.05f * k, 0.4f});
    // The order matters to the tests: the long strand is second to last and the one without points
    // last, and they are found by counting back from the end. The channels come after both, so
    // they cover them too.
    strands->addStrand(9001, longPoints, {}, {0, 0.2f, 0.3f});
    strands->addStrand(9002, {}, {}, {1, 0.1f, 0.1f});
    std::vector<float>& tone = strands->addStrandChannel("tone", 0.0f);
    for (std::size_t s = 0; s < tone.size(); ++s)
        tone[s] = 0.5f + 0.01f * static_cast<float>(s);
    std::vector<float>& weight = strands->addPointChannel("weight", 0.0f);
    for (std::size_t k = 0; k < weight.size(); ++k)
        weight[k] = std::cos(0.1f * static_cast<float>(k));
    return strands;
}

// Comparing bits is stricter than comparing floats: 0 and -0 differ, and a NaN equals itself when
// its bits are the same.
std::uint32_t floatBits(float f) { return std::bit_cast<std::uint32_t>(f); }

TEST(Expression, AStrandsPointsTogetherGiveItsPointValues) {
    const auto strands = strandsForRuns();
    const auto scalp = exprtest::twoTriangleScalp();
    ExpressionEnvironment environment;
    // The name is ignored, so each map in the texts below resolves to this kind of map, and no
    // files are needed.
    environment.resolveMap = [](const std::string&) {
        return std::shared_ptr<const ExpressionMap>(std::make_shared<StrandRootMap>());
    };
    const struct {
        const char* text;
        ExpressionKind kind;
    } cases[] = {
        {threadedText, ExpressionKind::Number},
        {"t * 3 + pt - pointIndex / 7 + P.y * weight", ExpressionKind::Number},
        {"u + rand * tone", ExpressionKind::Number},
        {"curve(t, 0, 0, 2, 1, 1, 2) * map(\"density\") + cmap(\"density\").z",
         ExpressionKind::Number},
        {"length(P - [x, y, z]) / (length + 0.001) + tipx * pt + lift", ExpressionKind::Number},
        {"P * t + N", ExpressionKind::Either},
        // Point variables alone, then with the strand's rand through rand(seed).
        {"sin(t * 6.2832) * 0.5 + 0.5 + pow(pt, 2) * min(py, pointIndex) - abs(px) / pz",
         ExpressionKind::Number},
        {"rand(t) + fract(pt * 3)", ExpressionKind::Number},
    };
    for (const auto& c : cases) {
        std::optional<Expression> made;
        {
            // The environment has to be in scope while the expression is built, as that is where
            // it gets resolveMap for its maps.
            const ExpressionContextScope scope(&environment);
            made.emplace(c.text, std::vector<ExpressionVariable>{}, c.kind);
        }
        const Expression& e = *made;
        const ChannelBinding binding = e.bind(*strands);
        for (std::uint64_t s = 0; s < strands->strandCount(); ++s) {
            const std::uint64_t n = strands->strandPointCount(s);
            // One float more than the strand has points, filled with a value the checks look for
            // afterwards. For the strand without points this guard is the whole buffer, and it
            // must stay untouched.
            std::vector<float> out(n + 1, -99.0f);
            e.evalStrandPoints(*strands, s, scalp.get(), &binding, out.data());
            for (std::uint64_t k = 0; k < n; ++k)
                ASSERT_EQ(floatBits(out[k]),
                          floatBits(e.evalPoint(*strands, s, k, scalp.get(), &binding)))
                    << c.text << ", strand " << s << ", point " << k << ": " << out[k];
            EXPECT_EQ(out[n], -99.0f) << c.text << ": wrote past strand " << s;
        }
        // The 150-point strand, which strandsForRuns adds second to last.
        const std::uint64_t longStrand = strands->strandCount() - 2;
        std::vector<float> bound(150);
        std::vector<float> unbound(150, -99.0f);
        e.evalStrandPoints(*strands, longStrand, scalp.get(), &binding, bound.data());
        // With a null binding the call has to bind for itself and must arrive at the same floats.
        e.evalStrandPoints(*strands, longStrand, scalp.get(), nullptr, unbound.data());
        EXPECT_EQ(unbound, bound) << c.text << ": a temporary binding";
        std::vector<float> past(4, -99.0f);
        // The strand count is the first number past the set. Such a call must write nothing, so
        // all four floats keep their mark.
        e.evalStrandPoints(*strands, strands->strandCount(), scalp.get(), &binding, past.data());
        EXPECT_EQ(past, std::vector<float>(4, -99.0f)) << c.text << ": a strand past the set";
    }
}

// Strand values asked in any order and again, of two expressions in turn, and through one
// binding of a copy whose points moved, match those through a temporary binding each time.
TEST(Expression, AStrandAskedAgainGivesItsValueWhateverWasAskedBefore) {
    const auto strands = strandsForRuns();
    // A copy with the same strands and channels. Only its points change, so length and reach
    // differ while the tone values remain the same.
    StrandSet moved = *strands;
    for (Vec3f& point : moved.points.mutate(moved.arrayMutex))
        point = point * 1.5f + Vec3f{0.0f, 0.25f, 0.0f};
    const auto scalp = exprtest::twoTriangleScalp();
    const Expression first("length * 2 + rand + tone", {}, ExpressionKind::Number);
    const Expression second("reach - u * tone + lift", {}, ExpressionKind::Number);
    const ChannelBinding firstBinding = first.bind(*strands);
    const ChannelBinding secondBinding = second.bind(*strands);
    const std::uint64_t count = strands->strandCount();
    // 0 is asked twice in a row, then come an ordinary strand, the long one, the one without
    // points, one past the set, and two seen earlier. A remembered strand is thus once asked for
    // again directly and otherwise replaced in between.
    for (const std::uint64_t s : {std::uint64_t{0}, std::uint64_t{0}, std::uint64_t{5}, count - 2,
                                  count - 1, count, std::uint64_t{5}, std::uint64_t{0}})
        for (const Expression* e : {&first, &second, &first}) {
            // A binding belongs to the expression that made it, since its channel slots follow
            // that expression's names.
            const ChannelBinding& binding = e == &first ? firstBinding : secondBinding;
            // Strand number and binding are the same for both sets, so values remembered by those
            // two alone would give the moved copy the original's length. Going back to the first
            // set checks the other direction.
            for (const StrandSet* set : {strands.get(), &moved, strands.get()})
                EXPECT_EQ(floatBits(e->evalStrand(*set, s, scalp.get(), &binding)),
                          floatBits(e->evalStrand(*set, s, scalp.get(), nullptr)))
                    << e->text() << ", strand " << s << (set == &moved ? " moved" : "");
        }
}

// Every point's value through evalStrandPoints, over strands from, from + step, ...
std::vector<float> strandRunValues(const Expression& e, const StrandSet& strands,
                                   const ChannelBinding& binding, const ScalpMesh* scalp,
                                   std::size_t from, std::size_t step) {
    // Parameters and layout are the same as in pointValues, so either function can be passed as
    // StrandValues and compared element by element.
    std::vector<float> values(strands.pointCount());
    // Each call writes as many floats as the strand has points, beginning at the strand's offset,
    // and so stays within its own part of the array.
    for (std::size_t s = from; s < strands.strandCount(); s += step)
        e.evalStrandPoints(strands, s, scalp, &binding, values.data() + strands.offsets.get()[s]);
    return values;
}

// With the strand's inputs, and with point variables alone.
TEST(Expression, AStrandsPointsTogetherGiveTheSameFloatsAtAnyThreadCount) {
    const auto strands = strandsForRuns();
    const auto scalp = exprtest::twoTriangleScalp();
    for (const char* text : {threadedText, "sin(t * 6.2832) * 0.5 + 0.5 - pt * py"}) {
        const Expression e(text, {}, ExpressionKind::Number);
        const ChannelBinding binding = e.bind(*strands);
        // The reference is computed point by point, so the check below compares both the thread
        // counts and the two ways of evaluating.
        const std::vector<float> serial = pointValues(e, *strands, binding, scalp.get(), 0, 1);
        for (const std::size_t threads : {1u, 2u, 8u}) {
            setThreadCount(threads);
            std::vector<float> values(strands->pointCount());
            // A grain of 4 strands spreads neighbours over the threads, and the long strand and
            // the empty one are handed out like any other.
            parallelFor(
                0, strands->strandCount(),
                [&](std::size_t s) {
                    e.evalStrandPoints(*strands, s, scalp.get(), &binding,
                                       values.data() + strands->offsets.get()[s]);
                },
                4);
            EXPECT_EQ(values, serial) << text << ", " << threads << " threads";
        }
    }
    setThreadCount(0);
}

using StrandValues = std::vector<float> (*)(const Expression&, const StrandSet&,
                                            const ChannelBinding&, const ScalpMesh*, std::size_t,
                                            std::size_t);

// Eight threads evaluate interleaved strands through one binding (the per-thread caches keep
// changing strand); every point matches the serial per-point values.
void expectEightThreadsMatchTheSerialValues(const StrandSet& strands, StrandValues evaluate) {
    const auto scalp = exprtest::twoTriangleScalp();
    const Expression e(threadedText, {}, ExpressionKind::Number);
    const ChannelBinding binding = e.bind(strands);
    const std::vector<float> serial = pointValues(e, strands, binding, scalp.get(), 0, 1);
    // All eight elements exist before the first thread starts, so the vector does not move while
    // the threads assign to their own elements.
    std::vector<std::vector<float>> results(8);
    std::vector<std::thread> threads;
    // t is captured by value because the loop goes on changing it while earlier threads are
    // already running.
    for (std::size_t t = 0; t < results.size(); ++t)
        threads.emplace_back(
            [&, t] { results[t] = evaluate(e, strands, binding, scalp.get(), t, 8); });
    for (std::thread& thread : threads)
        thread.join();
    // Thread t evaluated strands t, t + 8, t + 16 and so on, so strand 19 is looked up in
    // results[3]; in the other results its points are still 0.
    for (std::size_t s = 0; s < strands.strandCount(); ++s) {
        const std::uint64_t first = strands.offsets.get()[s];
        for (std::uint64_t k = 0; k < strands.strandPointCount(s); ++k)
            ASSERT_EQ(results[s % 8][first + k], serial[first + k]) << "strand " << s;
    }
}

TEST(ConcurrentExpression, EightThreadsShareOneBinding) {
    auto strands = exprtest::manyStrands(800);
    strands->addStrandChannel("tone", 0.25f);
    expectEightThreadsMatchTheSerialValues(*strands, pointValues);
}

TEST(ConcurrentExpression, EightThreadsRunStrandsPointsTogether) {
    // The set is a temporary, but it lives until the end of this statement, after the helper has
    // joined its threads.
    expectEightThreadsMatchTheSerialValues(*strandsForRuns(), strandRunValues);
}

} // namespace
} // namespace velloran
