/*
 * Checks the Bands node: where its bands fall along a strand, how strands split into guard hairs
 * and undercoat, when the input passes through untouched, and whether incremental runs agree with
 * full ones. Most tests start from strands with a flat per-strand colour and read the per-point
 * colour channels the node writes. Random offsets are switched off wherever a test needs a band at
 * a known point, and strength is set to 0 where only the guard and undercoat split matters.
 */
#include "operators/BandsOp.h"

#include "lookFixtures.h"
#include "operatorFixtures.h"
#include "operators/look/StrandLook.h"
#include "strands/HairColor.h"
#include "strands/Ramp.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace velloran {
namespace {

using optest::evaluateIncrementallyOn;
using optest::evaluateOn;
using optest::expectNear;
using optest::listed;
using optest::makeOperator;
using optest::Setting;
using optest::wavyStrands;

// Dereferences the channels unchecked, so it needs an output on which the node wrote point
// colours.
Vec3f pointColorAt(const StrandSet& strands, uint64_t point) {
    return {(*strands.pointChannel("colorR"))[point], (*strands.pointChannel("colorG"))[point],
            (*strands.pointChannel("colorB"))[point]};
}

// The profile expected as the node's default: nothing up to 0.5, a rise to the full band at 0.6,
// level to 0.78, and back to nothing at 0.88.
Ramp agouti() {
    Ramp ramp;
    ramp.keys = {{0.0f, 0.0f},  {0.5f, 0.0f},  {0.6f, 1.0f},
                 {0.78f, 1.0f}, {0.88f, 0.0f}, {1.0f, 0.0f}};
    return ramp;
}

// Strands with a per-strand colour, as HairColor leaves them.
std::shared_ptr<StrandSet> colouredStrands(uint64_t count, uint64_t points) {
    auto strands = wavyStrands(count, points);
    strands->addStrandChannel("colorR", 0.5f);
    strands->addStrandChannel("colorG", 0.4f);
    strands->addStrandChannel("colorB", 0.3f);
    return strands;
}

// Removes the random shift and stretch so that bands sit at the same share of each strand. The
// pigment randomness keeps its default, so the band's colour may still differ between strands.
const std::vector<Setting> steady{{"offsetRandom", 0.0}, {"widthRandom", 0.0}};

TEST(BandsOp, IsRegisteredWithItsParameterTable) {
    looktest::expectColorNode("Bands",
                              "Bands of another pigment along each hair, on the guard hairs: "
                              "agouti, ticked, shaded fur. After HairColor.",
                              "agouti ticked stripes", {"scalp"});
    optest::expectParamSpecs(
        "Bands",
        {{.name = "strength",
          .defaultValue = 1.0,
          .description = "How strongly the bands show, 0 (none) to 1 (mappable, per point)",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "melanin",
          .defaultValue = 0.08,
          .description = "The bands' pigment, 0 (pale) to 1 (black)",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "redness",
          .defaultValue = 0.6,
          .description =
              "The bands' redness, 0 (brown) to 1 (red): agouti's band is a pale yellow-red",
          .hardMin = 0.0,
          .hardMax = 1.0},
         {.name = "dye",
          .defaultValue = Vec3f{1, 1, 1},
          .description = "Dye over the bands' pigment, linear RGB (white: none)",
          .unit = "color",
          .colorField = true},
         {.name = "profile",
          .defaultValue = agouti(),
          .description = "Where the band color is along one period of the pattern, root to tip: "
                         "0 the hair's own, 1 the band's"},
         {.name = "count",
          .defaultValue = 1LL,
          .description = "How many times the profile repeats root to tip (ticked fur: several)",
          .hardMin = 1.0,
          .hardMax = 1000.0,
          .softMin = 1.0,
          .softMax = 10.0},
         {.name = "guards",
          .defaultValue = 1.0,
          .description = "Share of the strands that are guard hairs, which take the bands and "
                         "keep the tip color (1: all); the rest are undercoat in the plain color",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Guard hairs"},
         {.name = "guardsBy",
          .defaultValue = std::string("random"),
          .description = "Which strands are the guard hairs: at random, or the longest",
          .choices = {"random", "longest"},
          .group = "Guard hairs"},
         {.name = "undercoatDye",
          .defaultValue = Vec3f{1, 1, 1},
          .description = "Tint over the undercoat's color, linear RGB (white: the hair's own)",
          .unit = "color",
          .group = "Guard hairs",
          .colorField = true},
         {.name = "randomness",
          .defaultValue = 0.1,
          .description = "Random offset of each strand's band pigment (melanin and redness), +/-",
          .softMin = 0.0,
          .softMax = 0.5,
          .group = "Random"},
         {.name = "offsetRandom",
          .defaultValue = 0.15,
          .description = "Random shift of each strand's bands along it, as a share of a period, "
                         "so bands do not line up across the coat",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Random"},
         {.name = "widthRandom",
          .defaultValue = 0.1,
          .description = "Random stretch of each strand's bands, +/- this share",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 0.9,
          .group = "Random"},
         {.name = "seed",
          .defaultValue = 0LL,
          .description = "Random seed (HairColor's, for the same pigment offsets)",
          .advanced = true,
          .animatable = false,
          .group = "Advanced"}});
}

TEST(BandsOp, TheDefaultProfileBandsTheMiddleOfEachStrand) {
    // With 51 points, point j lies at share j / 50: 25 is 0.5, 30 is 0.6, 39 is 0.78 and 44 is
    // 0.88, the profile's keys. Points 25 to 29 and 40 to 43 lie on the slopes and are not
    // checked.
    const auto input = colouredStrands(3, 51);
    const auto out = evaluateOn(*makeOperator("Bands", steady), input);
    const Vec3f own{0.5f, 0.4f, 0.3f};
    for (uint64_t i = 0; i < 3; ++i)
        for (uint64_t j = 0; j < 51; ++j) {
            const Vec3f c = pointColorAt(*out, 51 * i + j);
            if (j < 25) {
                EXPECT_EQ(c, own) << i << " " << j;
            } else if (j >= 30 && j <= 39) {
                EXPECT_NE(c, own) << i << " " << j;
                // Compared with point 30 of the same strand, not with a fixed colour, because the
                // pigment offset varies by strand.
                expectNear(c, pointColorAt(*out, 51 * i + 30), "full band at " + std::to_string(j));
            } else if (j >= 44) {
                EXPECT_EQ(c, own) << i << " " << j;
            }
        }
    EXPECT_EQ(*out->strandChannel("colorR"), *input->strandChannel("colorR"))
        << "all guard hairs: the per-strand colour passes through";
}

TEST(BandsOp, CountRepeatsTheProfile) {
    // Thirteen points make 12 steps, so three repeats take 4 steps each.
    const auto input = colouredStrands(2, 13);
    // A straight line from 0 to 1, so the band's share equals the position within the period and a
    // wrong wrap shows up as a wrong colour.
    Ramp rising;
    rising.keys = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    rising.linear = true;
    std::vector<Setting> settings = steady;
    settings.push_back({"count", 3LL});
    settings.push_back({"profile", rising});
    // Without pigment randomness the full band is exactly hairColor of the default melanin 0.08,
    // redness 0.6 and white dye.
    settings.push_back({"randomness", 0.0});
    const auto out = evaluateOn(*makeOperator("Bands", settings), input);
    const Vec3f band = hairColor(0.08f, 0.6f, Vec3f{1, 1, 1});
    // Points 0, 4, 8 start a period (profile 0); the tip takes the profile at 1.
    for (uint64_t j : {0u, 4u, 8u})
        EXPECT_EQ(pointColorAt(*out, j), (Vec3f{0.5f, 0.4f, 0.3f})) << j;
    // The tip sits at 3.0 periods, whose fraction is 0. Wrapping it like the other points would
    // give the hair's own colour there instead of the end of the last band.
    expectNear(pointColorAt(*out, 12), band, "the tip");
    // Points 2 and 6 sit at 0.5 and 1.5 periods, both halfway through the profile.
    EXPECT_EQ(pointColorAt(*out, 2), pointColorAt(*out, 6)) << "the same share of two periods";
}

TEST(BandsOp, UndercoatStrandsTakeTheTintedColour) {
    // The input has point colours but no strand colours, so the two sources can be told apart:
    // guards must keep the 0.6 of their points, while undercoat is the tint times the base colour
    // that StrandLook reports.
    auto input = wavyStrands(40, 3);
    for (const char* name : {"colorR", "colorG", "colorB"})
        input->addPointChannel(name, 0.6f);
    const Vec3f base = StrandLook(*input).baseColor(0);
    const Vec3f tint{0.5f, 1.0f, 0.25f};
    const Vec3f undercoat{tint.x * base.x, tint.y * base.y, tint.z * base.z};
    // Strength 0 leaves out the bands, but the node still has work to do because half the strands
    // are undercoat with a tint.
    const auto out = evaluateOn(
        *makeOperator("Bands", {{"strength", 0.0}, {"guards", 0.5}, {"undercoatDye", tint}}),
        input);
    ASSERT_NE(out->strandChannel("colorR"), nullptr) << "written for every strand";
    int guards = 0;
    for (uint64_t i = 0; i < 40; ++i) {
        // A guard keeps the base red in its strand channel, while the undercoat tint halves it.
        const bool guard = (*out->strandChannel("colorR"))[i] == base.x;
        guards += guard ? 1 : 0;
        const Vec3f expected = guard ? Vec3f{0.6f, 0.6f, 0.6f} : undercoat;
        for (uint64_t j = 0; j < 3; ++j)
            EXPECT_EQ(pointColorAt(*out, 3 * i + j), expected) << i << " " << j;
    }
    // Half of 40 is 20, but each strand draws at random, so the bounds only rule out a split that
    // is badly lopsided.
    EXPECT_GT(guards, 5);
    EXPECT_LT(guards, 35);

    // A share of 0 must leave no guards under either rule, not even the single longest strand.
    for (const char* by : {"random", "longest"}) {
        const auto none = evaluateOn(
            *makeOperator("Bands",
                          {{"guards", 0.0}, {"guardsBy", std::string(by)}, {"undercoatDye", tint}}),
            input);
        for (uint64_t i = 0; i < 40; ++i)
            EXPECT_EQ(pointColorAt(*none, 3 * i + 2), undercoat) << by << " " << i;
    }
}

TEST(BandsOp, LongestGuardsAreTheLongestShownStrands) {
    auto input = colouredStrands(4, 2);
    // Lengths 1, 10, 100 and 1000: on the grid the threshold is snapped to.
    float length = 1.0f;
    // Each strand has two points, so placing the second straight above the root sets the whole
    // length.
    for (uint64_t i = 0; i < 4; ++i, length *= 10.0f)
        input->mutableStrandPoints(i)[1] = input->strandPoints(i)[0] + Vec3f{0, length, 0};
    // A black undercoat dye with no bands turns the red channel into a plain marker: 0.5 for a
    // guard, 0 for undercoat.
    const std::vector<Setting> settings{{"guards", 0.5},
                                        {"guardsBy", std::string("longest")},
                                        {"strength", 0.0},
                                        {"undercoatDye", Vec3f{0, 0, 0}}};
    const auto out = evaluateOn(*makeOperator("Bands", settings), input);
    // Half of four strands is two, so those of length 100 and 1000 are the guards.
    EXPECT_EQ(*out->strandChannel("colorR"), (std::vector<float>{0, 0, 0.5f, 0.5f}));

    // A value of 0 for each strand hides them all, which leaves no lengths to set a threshold
    // from.
    input->addStrandChannel("_preview", 0.0f);
    const auto unlisted = evaluateOn(*makeOperator("Bands", settings), input);
    EXPECT_EQ(*unlisted.get()->strandChannel("colorR"), std::vector<float>(4, 0.5f))
        << "no strand shown: all are guard hairs";

    // Choices are matched by exact case, and an unknown one throws rather than falling back to
    // random.
    EXPECT_EQ(optest::thrownMessage([&] {
                  evaluateOn(*makeOperator("Bands", {{"guardsBy", std::string("Longest")}}), input);
              }),
              "Bands: guardsBy must be random or longest");
}

TEST(BandsOp, InactiveBandsHandTheInputOn) {
    const auto input = colouredStrands(3, 4);
    // With strength 0 and guards at the default 1 there is neither a band nor any undercoat to
    // colour.
    const auto op = makeOperator("Bands", {{"strength", 0.0}});
    EXPECT_EQ(evaluateOn(*op, input), input);
    // No previous output is needed here: the input itself is the result, and its change list is
    // passed on as it came.
    const auto run = evaluateIncrementallyOn(*op, input, nullptr, listed({1}));
    ASSERT_TRUE(run.handled);
    EXPECT_EQ(run.output, input);
    EXPECT_EQ(run.changes.strands, std::vector<uint32_t>{1});
}

TEST(BandsOp, IncrementalRunsMatchTheFullRun) {
    const std::vector<Setting> settings{{"guards", 0.6}, {"count", 2LL}};
    const auto before = colouredStrands(30, 6);
    const auto op = makeOperator("Bands", settings);
    const auto previous = evaluateOn(*op, before);
    // Strands 3 and 21 move. Strand 3 also gets a new id, on which its random draws depend, and
    // strand 21 a new colour, so the incremental run has to pick up all three kinds of change.
    auto input = optest::movedStrands(*before, {3, 21}, Vec3f{0, 1, 0});
    input->ids.mutate(input->arrayMutex)[3] = 77;
    (*input->mutableStrandChannel("colorR"))[21] = 0.9f;
    const auto full = evaluateOn(*op, input);
    // The list is deliberately out of order; the result must not depend on that.
    const auto run = evaluateIncrementallyOn(*op, input, previous, listed({21, 3}));
    ASSERT_TRUE(run.handled);
    for (const char* name : {"colorR", "colorG", "colorB"}) {
        EXPECT_TRUE(looktest::sameChannel(*run.output, *full, name, true)) << name;
        EXPECT_TRUE(looktest::sameChannel(*run.output, *full, name, false)) << name;
    }
    // Here the previous output is a fresh temporary that the test keeps no handle to, and the
    // result must still equal the full run.
    const auto taken =
        evaluateIncrementallyOn(*op, input, evaluateOn(*op, before), listed({3, 21}), true);
    ASSERT_TRUE(taken.handled);
    EXPECT_TRUE(looktest::sameChannel(*taken.output, *full, "colorG", true));
    EXPECT_TRUE(looktest::sameChannel(*taken.output, *full, "colorG", false));
    // The input has changed since previous was made, yet an empty list returns previous itself:
    // the node goes by the list and does not compare inputs, so callers must list each changed
    // strand.
    EXPECT_EQ(evaluateIncrementallyOn(*op, input, previous, listed({})).output, previous);

    const auto longest =
        makeOperator("Bands", {{"guards", 0.5}, {"guardsBy", std::string("longest")}});
    // A longer strand 3 could push an unlisted strand out of the guards, so the node declines.
    EXPECT_FALSE(
        evaluateIncrementallyOn(*longest, input, evaluateOn(*longest, before), listed({3})).handled)
        << "a length threshold depends on every strand";
}

} // namespace
} // namespace velloran
