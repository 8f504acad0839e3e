/*
 * Checks the Wet operator from its registration, through its free helper functions, to whole
 * evaluations on a fixed field of strands. An evaluation clumps the strands in nested levels, each
 * level after the first confined to the clumps of the one above, and the tests look into that work
 * through `wetCachedState`, `wetInnerOperatorCount` and `wetPlansMade`. The cached state belongs
 * to one particular result, so a test evaluates first and then asks with that very output pointer.
 * Many float comparisons are exact, so moving a calculation to double or reordering its products
 * can make them fail.
 */
#include "operators/WetOp.h"

#include "graph/GraphError.h"
#include "graph/OperatorRegistry.h"
#include "operatorFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// Strands on a 20 x 20 grid, 0.2 apart, rising in 6 points.
std::shared_ptr<StrandSet> strandField() {
    auto set = std::make_shared<StrandSet>();
    for (int i = 0; i < 20; ++i) {
        for (int j = 0; j < 20; ++j) {
            std::vector<Vec3f> points;
            for (int k = 0; k < 6; ++k)
                points.push_back({0.2f * i, 0.2f * j, 0.3f * k});
            // With j below 20 the ids run from 1000 to 1399 without a repeat.
            set->addStrand(static_cast<uint64_t>(1000 + 20 * i + j), points, {}, StrandRoot{});
        }
    }
    return set;
}

// Fetches the state kept for `strands`, which has to be the result of the latest evaluation of
// `op`. A miss counts as a failure but still returns null, because gtest's fatal ASSERT macros
// cannot be used in a function that returns a value. Callers assert on the pointer before they
// read from it.
std::shared_ptr<const WetState> stateOf(const Operator& op,
                                        const std::shared_ptr<const StrandSet>& strands) {
    std::shared_ptr<const WetState> state;
    EXPECT_TRUE(wetCachedState(op, strands, state));
    return state;
}

TEST(WetOp, IsRegisteredWithItsParameters) {
    const OperatorInfo* info = OperatorRegistry::instance().find("Wet");
    // Fatal, because the lines below dereference the pointer.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->category, "look");
    EXPECT_EQ(info->description, "Wet hair: small clumps near the root merging into bigger ones "
                                 "toward the tip, from one wetness slider.");
    EXPECT_EQ(info->keywords, "water damp clumps");
    EXPECT_EQ(info->label, "");
    const auto op = optest::makeOperator("Wet");
    EXPECT_EQ(op->role(), "look");
    EXPECT_TRUE(op->takesAffect());
    // These inputs are read from the graph itself and are not ports, which is why only the strands
    // show up in `inputs()` below.
    EXPECT_EQ(op->graphInputsRead(), (std::vector<std::string>{"scalp", "parts"}));
    ASSERT_EQ(op->inputs().size(), 1u);
    EXPECT_EQ(op->inputs()[0].type, PortType::Strands);
    // Members left out of an entry keep the defaults of the spec type, so an entry also pins what
    // it does not mention.
    optest::expectParamSpecs(
        "Wet",
        {{.name = "wetness",
          .defaultValue = 0.7,
          .description = "How wet the hair is, 0-1: small clumps near the root merging into "
                         "bigger ones toward the tip, forming closer to the root and tighter the "
                         "wetter it is. 0: dry, the strands as they came (animate it from 1 to 0 "
                         "to dry the hair out)",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "clumpSize",
          .defaultValue = 1.5,
          .description = "The biggest clumps' size (at the tips): about how far apart their "
                         "centers are, as Clump's size; each smaller level is half the one above",
          .unit = "length",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 5.0,
          .animatable = false},
         {.name = "levels",
          .defaultValue = 3LL,
          .description = "How many sizes of clump nest inside one another, each half the size "
                         "of the one above, the smallest forming nearest the root",
          .hardMin = 1.0,
          .hardMax = 5.0,
          .animatable = false},
         {.name = "randomness",
          .defaultValue = 0.3,
          .description = "How random the clumps' centers are: 0 evenly spread, 1 at random "
                         "(some side by side), up to 2. As Clump's",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 2.0,
          .softMin = 0.0,
          .softMax = 1.0,
          .animatable = false},
         {.name = "clumpChannel",
          .defaultValue = std::string("clumpId"),
          .description = "Per-strand channel receiving the biggest clumps' numbers (what a "
                         "Cards, Twist or HairColor's clumpShare after it follows); each smaller "
                         "level writes it with the level's halvings after it (clumpId1, "
                         "clumpId2...). Empty: none",
          .advanced = true,
          .channel = ParamChannel::writes},
         {.name = "seed",
          .defaultValue = 0LL,
          .description = "Random seed for the clumps' centers",
          .advanced = true,
          .animatable = false}});
}

// Each entry is joined as channel/parameter. The default three levels give the bare name and then
// the suffixes 1 and 2, all credited to `clumpChannel`, while `wetness` has nothing after the
// slash because no parameter names it. Clearing the name removes the level channels but not
// `wetness`.
TEST(WetOp, ChannelsWrittenFollowTheLevels) {
    const auto names = [](const Operator& op) {
        std::vector<std::string> out;
        for (const ChannelUse& use : op.channelsWritten())
            out.push_back(use.channel + "/" + use.param);
        return out;
    };
    EXPECT_EQ(names(*optest::makeOperator("Wet")),
              (std::vector<std::string>{"clumpId/clumpChannel", "clumpId1/clumpChannel",
                                        "clumpId2/clumpChannel", "wetness/"}));
    EXPECT_EQ(names(*optest::makeOperator("Wet", {{"clumpChannel", std::string()}})),
              std::vector<std::string>{"wetness/"});
}

// The profile is zero up to a start position, then rises to its strength at the tip. For level 0
// of 3 at wetness 0.7 the rise begins at 0.48 and spans 0.288, which is 0.6 of the start, so it
// ends at 0.768.
TEST(wetLevelProfile, StartsWidthsAndHeightsAreSinglePrecision) {
    const Ramp level0 = wetLevelProfile(0, 3, 0.7f);
    ASSERT_EQ(level0.keys.size(), 34u);
    EXPECT_FALSE(level0.linear);
    const float s = 0.48000002f;
    const float d = 0.28800002f;
    bool hasStart = false;
    bool hasEnd = false;
    for (const RampKey& key : level0.keys) {
        // Exact equality on purpose of precision: `s + d` is added in float here, so the key has
        // to come from the same single-precision sum. A value computed in double and narrowed
        // afterwards could miss it by one bit.
        hasStart = hasStart || key.position == s;
        hasEnd = hasEnd || key.position == s + d;
        if (key.position <= s) {
            EXPECT_EQ(key.value, 0.0f) << "at " << key.position;
        }
    }
    EXPECT_TRUE(hasStart);
    EXPECT_TRUE(hasEnd);
    EXPECT_EQ(level0.keys.back().position, 1.0f);
    // The tip value is the float product 0.92 * 0.91, about 0.8372. At wetness 1 the last case
    // below expects the full 0.92.
    EXPECT_EQ(level0.keys.back().value, 0.92f * 0.90999997f);
    EXPECT_FLOAT_EQ(level0.keys.back().value, 0.8372f);

    struct Case {
        uint64_t level;
        float wetness;
        float start;
        float last;
    };
    // At wetness 0.7 the starts 0.48, 0.339 and 0.24 shrink by about 0.707 per level, so smaller
    // clumps form nearer the root, while the tip value stays the same for all three levels.
    // Raising wetness to 1 moves the start of level 0 from 0.48 down to 0.3.
    const Case cases[] = {
        {1, 0.7f, 0.33941126f, 0.8372f}, {2, 0.7f, 0.24000001f, 0.8372f}, {0, 1.0f, 0.3f, 0.92f}};
    for (const Case& c : cases) {
        const Ramp ramp = wetLevelProfile(c.level, 3, c.wetness);
        const bool found = std::any_of(ramp.keys.begin(), ramp.keys.end(),
                                       [&](const RampKey& k) { return k.position == c.start; });
        EXPECT_TRUE(found) << "level " << c.level << " wetness " << c.wetness;
        EXPECT_FLOAT_EQ(ramp.keys.back().value, c.last);
    }
}

TEST(wetLevelCount, ClampsToOneToFive) {
    // Values below the range, negative ones included, end at 1 and values above it at 5: -4 gives
    // 1, 9 gives 5, and 3 is kept.
    for (const auto& [levels, expected] :
         std::vector<std::pair<long long, int64_t>>{{0, 1}, {9, 5}, {3, 3}, {-4, 1}}) {
        ParamSet params;
        params.set("levels", levels);
        EXPECT_EQ(wetLevelCount(params), expected) << levels;
    }
    // Level 0 uses the name as it is. Other levels append their number in decimal, and this naming
    // does not clamp it, so 12 gives clumpId12.
    EXPECT_EQ(wetLevelChannel("clumpId", 0), "clumpId");
    EXPECT_EQ(wetLevelChannel("clumpId", 12), "clumpId12");
}

TEST(WetOp, DryOrEmptyInputPassesThrough) {
    const auto field = strandField();
    auto dry = optest::makeOperator("Wet", {{"wetness", 0.0}});
    // Compares pointers, not contents: a dry operator has to hand back the input object itself
    // rather than an equal copy.
    EXPECT_EQ(optest::evaluateOn(*dry, field), field);
    // The dry path returns before any inner operator is created.
    EXPECT_EQ(wetInnerOperatorCount(*dry), 0u);
    const auto empty = std::make_shared<const StrandSet>();
    auto wet = optest::makeOperator("Wet");
    EXPECT_EQ(optest::evaluateOn(*wet, empty), empty);
    // The shared input must not gain the channel as a side effect of being passed through.
    EXPECT_EQ(empty->pointChannel("wetness"), nullptr);
    EvalContext context;
    try {
        wet->evaluate(context, {});
        // Reached only if `evaluate` returns normally; without it a missing exception would let
        // the test pass.
        FAIL() << "no error";
    } catch (const GraphError& e) {
        EXPECT_STREQ(e.what(), "Wet: strands input not connected");
    }
}

// Follows one default evaluation from its visible output down to the parameters handed to each
// level. The levels are chained through channels: level 0 takes its regions from `region`, level 1
// from the `clumpId` that level 0 wrote, and level 2 from `clumpId1`. That chain is what keeps a
// small clump inside a bigger one.
TEST(WetOp, LevelsClumpInsideOneAnother) {
    auto input = strandField();
    // An incoming `wetness` channel with another value shows that the result overwrites it: every
    // point must read 0.7 afterwards, not 0.1.
    input->addPointChannel("wetness", 0.1f);
    auto op = optest::makeOperator("Wet");
    const auto out = optest::evaluateOn(*op, input);
    ASSERT_NE(out, input);
    uint64_t moved = 0;
    for (uint64_t i = 0; i < input->strandCount(); ++i)
        moved += optest::samePoints(*out, *input, i) ? 0 : 1;
    // With 400 strands, more than 200 have to differ from the input. Strands may legitimately stay
    // put, so the test does not ask for all of them.
    EXPECT_GT(moved, input->strandCount() / 2);
    for (const char* name : {"clumpId", "clumpId1", "clumpId2"})
        EXPECT_NE(out->strandChannel(name), nullptr) << name;
    const std::vector<float>* wetness = out->pointChannel("wetness");
    ASSERT_NE(wetness, nullptr);
    EXPECT_TRUE(std::all_of(wetness->begin(), wetness->end(), [](float w) { return w == 0.7f; }));

    const auto state = stateOf(*op, out);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->wetness, 0.7f);
    ASSERT_EQ(state->levelParams.size(), 3u);
    EXPECT_EQ(state->levelPlans.size(), 3u);
    // Each level gets its own seed, derived from the operator's seed 0. The values are pinned
    // because another derivation would move the clump centers of existing scenes.
    const long long seeds[] = {5827853590154657273LL, 6409362233640509003LL, 8933403435436213072LL};
    const char* regions[] = {"region", "clumpId", "clumpId1"};
    // Halved per level from the default `clumpSize` of 1.5.
    const double sizes[] = {1.5, 0.75, 0.375};
    for (std::size_t k = 0; k < 3; ++k) {
        const ParamSet& p = state->levelParams[k];
        EXPECT_EQ(p.getInt("seed", -1), seeds[k]) << "level " << k;
        EXPECT_EQ(p.getString("regionChannel", ""), regions[k]) << "level " << k;
        EXPECT_EQ(p.getNumber("size", 0.0), sizes[k]) << "level " << k;
        EXPECT_EQ(p.getRamp("profile", Ramp()).keys, wetLevelProfile(k, 3, 0.7f).keys);
        EXPECT_EQ(p.getString("pastTip", ""), "extend");
    }
}

TEST(WetOp, EmptyClumpChannelLeavesNoLevelChannels) {
    auto op = optest::makeOperator("Wet", {{"clumpChannel", std::string()}});
    const auto out = optest::evaluateOn(*op, strandField());
    // Nested levels still need channels to pass their regions on when the user wants none, so
    // temporary names with this prefix must be gone from the result. `rfind` with position 0 tests
    // only for a prefix.
    for (const std::string& name : out->strandChannelNames())
        EXPECT_EQ(name.rfind("__wetClump", 0), std::string::npos) << name;
    EXPECT_NE(out->pointChannel("wetness"), nullptr);
}

// Lowering `levels` from 5 to 2 keeps all five inner operators, but the state describes only the
// two levels in use. Code that walks the levels must therefore go by the state's sizes, not by the
// inner operator count.
TEST(WetOp, KeepsItsInnerOperatorsWhenLevelsDrop) {
    const auto input = strandField();
    auto op = optest::makeOperator("Wet", {{"levels", 5LL}});
    optest::evaluateOn(*op, input);
    op->params().set("levels", 2LL);
    const auto out = optest::evaluateOn(*op, input);
    EXPECT_EQ(wetInnerOperatorCount(*op), 5u);
    const auto state = stateOf(*op, out);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->levelParams.size(), 2u);
    EXPECT_EQ(state->levelPlans.size(), 2u);
}

// The cache holds one result at a time and recognizes it by pointer. A second evaluation, an
// affect blend or a move to another operator each changes which pointer matches.
TEST(wetCachedState, MatchesOnlyTheLastResult) {
    const auto input = strandField();
    auto op = optest::makeOperator("Wet");
    const auto first = optest::evaluateOn(*op, input);
    op->params().set("wetness", 0.5);
    const auto second = optest::evaluateOn(*op, input);
    std::shared_ptr<const WetState> state;
    // The second evaluation has displaced the first result, although the caller still holds it.
    EXPECT_FALSE(wetCachedState(*op, first, state));
    EXPECT_EQ(state, nullptr);
    EXPECT_TRUE(wetCachedState(*op, second, state));
    EXPECT_EQ(state->wetness, 0.5f);
    // Null strands and an operator of another kind are plain misses, not errors.
    EXPECT_FALSE(wetCachedState(*op, nullptr, state));
    EXPECT_FALSE(wetCachedState(*optest::makeOperator("Clump"), second, state));
    EXPECT_GT(wetPlansMade(*op), 0u);

    // The affect blend's result takes the place of the node's own.
    const auto blended = std::make_shared<const StrandSet>(*second);
    // An equal copy under a new pointer stands in for a blend. After the call only the copy
    // matches, and the operator's own result no longer does.
    op->afterAffect(second, blended);
    EXPECT_TRUE(wetCachedState(*op, blended, state));
    EXPECT_FALSE(wetCachedState(*op, second, state));

    // A rebuilt graph's new operator takes the inner nodes over, not the result.
    auto next = optest::makeOperator("Wet", {{"wetness", 0.5}});
    next->adoptState(*op);
    EXPECT_EQ(wetInnerOperatorCount(*next), 3u);
    EXPECT_FALSE(wetCachedState(*next, blended, state));
    // Read after the adoption, so that the comparison below counts only plans made by the new
    // evaluation. With the same input and wetness 0.5 there must be none.
    const uint64_t plansBefore = wetPlansMade(*next);
    const auto again = optest::evaluateOn(*next, input);
    EXPECT_EQ(wetPlansMade(*next), plansBefore) << "the adopted plans serve again";
    EXPECT_TRUE(wetCachedState(*next, again, state));
    EXPECT_TRUE(optest::samePoints(*again, *second, 7));
}

TEST(ConcurrentWet, ResultsDoNotDependOnTheThreadCount) {
    const auto input = strandField();
    std::shared_ptr<const StrandSet> one;
    {
        // The enclosing block limits the single-thread setting to this one evaluation; the second
        // run uses the default count.
        optest::ThreadCountScope threads(1);
        one = optest::evaluateOn(*optest::makeOperator("Wet"), input);
    }
    const auto all = optest::evaluateOn(*optest::makeOperator("Wet"), input);
    ASSERT_EQ(one->pointCount(), all->pointCount());
    for (uint64_t i = 0; i < input->strandCount(); ++i)
        EXPECT_TRUE(optest::samePoints(*one, *all, i)) << "strand " << i;
    // Points alone could agree by chance of tolerance or layout, so the numbering of the smallest
    // clumps is compared as well.
    EXPECT_EQ(*one->strandChannel("clumpId2"), *all->strandChannel("clumpId2"));
}

} // namespace
} // namespace velloran
