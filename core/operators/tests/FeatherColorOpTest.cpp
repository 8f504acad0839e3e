/*
 * Runs the FeatherColor operator on hand-made barbs and on plain hair, then reads back the
 * per-point color and iridescence channels. Expected colors come from `StrandLook` for untouched
 * strands and from sampling the same image for painted ones. Several tests also check when the
 * operator returns its input, which channels it leaves out, which error it reports first and what
 * enters its state hash. The last test holds incremental runs against a full evaluation of the
 * same input.
 */
#include "operators/FeatherColorOp.h"

#include "images/Texture.h"
#include "images/loadTexture.h"
#include "lookFixtures.h"
#include "operatorFixtures.h"
#include "operators/look/StrandLook.h"
#include "strands/FeatherPattern.h"
#include "strands/Ramp.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velloran {
namespace {

using looktest::Barb;
using looktest::featherStrands;
using optest::evaluateIncrementallyOn;
using optest::evaluateOn;
using optest::expectNear;
using optest::listed;
using optest::makeOperator;
using optest::Setting;
using optest::thrownMessage;
using optest::wavyStrands;

// `point` counts through the whole set, not within one strand. All three color channels must
// exist: `pointChannel` gives null for an absent one, and it is dereferenced here unchecked.
Vec3f pointColorAt(const StrandSet& strands, uint64_t point) {
    return {(*strands.pointChannel("colorR"))[point], (*strands.pointChannel("colorG"))[point],
            (*strands.pointChannel("colorB"))[point]};
}

// A left, a right and a middle barb of feather 0, and a strand off any feather; 3 points each.
std::shared_ptr<StrandSet> fourBarbs() {
    // The first two numbers of a barb are where along the feather it starts and ends; the fourth
    // is its side (-1 left, 1 right, 0 middle) and the last its feather id, with -1 for none. The
    // tests find point j of strand s at index 3 * s + j, so the order of the strands and the 3
    // points each must stay as they are.
    return featherStrands({{0.2f, 0.4f, 1.0f, -1.0f, 0.0f},
                           {0.2f, 0.4f, 1.0f, 1.0f, 0.0f},
                           {0.5f, 0.5f, 0.6f, 0.0f, 0.0f},
                           {0.5f, 0.7f, 0.8f, -1.0f, -1.0f}},
                          3);
}

// Down, iridescence and seed parameters have no show rule, since they also work with pattern none.
TEST(FeatherColorOp, IsRegisteredWithItsParameterTable) {
    looktest::expectColorNode("FeatherColor",
                              "Patterns on feathers (bars, spots, an eye, a painted image), a down "
                              "color and iridescence. After HairColor.",
                              "pattern bars spots iridescence", {"scalp"});
    // Each rule names the patterns for which a parameter has an effect. Pigment, width and profile
    // concern only the computed shapes, because a painted image brings its own colors.
    const ParamRule shapes{"pattern", {"bars", "chevrons", "spots", "fringe", "eye"}};
    const ParamRule textureOrShapes{"pattern",
                                    {"texture", "bars", "chevrons", "spots", "fringe", "eye"}};
    // Only these patterns repeat along the feather, so only they use `count`.
    const ParamRule periodic{"pattern", {"bars", "chevrons", "spots"}};
    // The fringe is left out here and in the next rule: it is measured from each barb's tip, so it
    // has no position or tilt to set.
    const ParamRule placed{"pattern", {"bars", "chevrons", "spots", "eye"}};
    const ParamRule turned{"pattern", {"bars", "chevrons", "eye"}};
    const ParamRule texture{"pattern", {"texture"}};
    // Strength is limited to 0-1 by hard bounds here. The hard maximum of 0.95 on `scaleRandom`
    // keeps the smallest pattern at 1 - 0.95 = 0.05 of its size, above zero.
    optest::expectParamSpecs(
        "FeatherColor",
        {{.name = "pattern",
          .defaultValue = std::string("bars"),
          .description = "A pattern on the feathers in their own flat space: a painted image of "
                         "the feather, bars, chevrons, spots, an edge fringe or an eye spot, in "
                         "the pattern color (none: only the down color and iridescence)",
          .choices = {"none", "texture", "bars", "chevrons", "spots", "fringe", "eye"},
          .group = "Pattern"},
         {.name = "strength",
          .defaultValue = 1.0,
          .description = "How strongly the pattern shows, 0-1",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Pattern",
          .showRule = textureOrShapes},
         {.name = "melanin",
          .defaultValue = 0.0,
          .description = "The pattern's pigment, 0 (white) to 1 (black)",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Pattern",
          .showRule = shapes},
         {.name = "redness",
          .defaultValue = 0.0,
          .description = "The pattern's redness",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Pattern",
          .showRule = shapes},
         {.name = "dye",
          .defaultValue = Vec3f{1, 1, 1},
          .description = "Dye over the pattern's pigment, linear RGB",
          .unit = "color",
          .group = "Pattern",
          .showRule = shapes,
          .colorField = true},
         {.name = "vanes",
          .defaultValue = std::string("both"),
          .description = "Which vanes the pattern covers (left and right seen from the vane's "
                         "top, the tip up)",
          .choices = {"both", "left", "right"},
          .group = "Pattern",
          .showRule = textureOrShapes},
         {.name = "count",
          .defaultValue = 6.0,
          .description = "Bars, chevrons, rows of spots per feather length",
          .hardMin = 0.01,
          .softMin = 1.0,
          .softMax = 20.0,
          .group = "Pattern",
          .showRule = periodic},
         {.name = "width",
          .defaultValue = 0.4,
          .description = "Bars, chevrons, spots: the share of each period the shape takes; eye: "
                         "its diameter (a share of the feather's length); fringe: the share of "
                         "each barb from its tip",
          .unit = "fraction",
          .softMin = 0.0,
          .softMax = 1.0,
          .group = "Pattern",
          .showRule = shapes},
         {.name = "angle",
          .defaultValue = 0.0,
          .description = "Degrees: bars' tilt from straight across; chevrons' arms (try 30); an "
                         "eye's tilt",
          .unit = "angle",
          .softMin = -90.0,
          .softMax = 90.0,
          .group = "Pattern",
          .showRule = turned},
         {.name = "sharpness",
          .defaultValue = 0.7,
          .description = "Edges, 0 soft to 1 hard",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Pattern",
          .showRule = shapes},
         {.name = "offset",
          .defaultValue = 0.7,
          .description = "Along the feather, 0 root .. 1 tip: shifts bars and spots; the eye "
                         "spot's center",
          .unit = "fraction",
          .softMin = 0.0,
          .softMax = 1.0,
          .group = "Pattern",
          .showRule = placed},
         {.name = "profile",
          .defaultValue = Ramp(1.0f),
          .description = "Across each shape, its center (0) to its edge (1): rings for an eye "
                         "spot, a hollow bar",
          .group = "Pattern",
          .showRule = shapes},
         {.name = "texture",
          .defaultValue = std::string(),
          .description = "With pattern texture: an image of the feather laid flat, the shaft up "
                         "the middle, the left vane on the left, the root at the bottom; its "
                         "alpha says where it covers",
          .group = "Pattern",
          .showRule = texture},
         {.name = "textureRight",
          .defaultValue = std::string(),
          .description = "Optional: the right vane's own image (texture is then the left "
                         "vane's), the shaft along the left edge",
          .group = "Pattern",
          .showRule = texture},
         {.name = "offsetRandom",
          .defaultValue = 0.2,
          .description = "Random shift of each feather's pattern, as a share of its spacing "
                         "(eye: its size)",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 1.0,
          .group = "Random",
          .showRule = placed},
         {.name = "scaleRandom",
          .defaultValue = 0.1,
          .description = "Random size of each feather's pattern, +/- this share",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 0.95,
          .group = "Random",
          .showRule = placed},
         {.name = "angleRandom",
          .defaultValue = 3.0,
          .description = "Random turn of each feather's pattern, +/- degrees",
          .unit = "angle",
          .softMin = 0.0,
          .softMax = 45.0,
          .group = "Random",
          .showRule = turned},
         {.name = "downColor",
          .defaultValue = Vec3f{0.9f, 0.88f, 0.82f},
          .description = "The down zone's barbs' color (Propagate's down), linear RGB",
          .unit = "color",
          .group = "Down",
          .colorField = true},
         {.name = "downStrength",
          .defaultValue = 0.0,
          .description = "How far the down zone's barbs go to downColor, 0-1",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Down"},
         {.name = "iridescence",
          .defaultValue = 0.0,
          .description = "Structural color, 0 none to 1 full (mappable, per point): an "
                         "angle-dependent sheen the hair shading mixes in (the iridescence "
                         "channel)",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Iridescence"},
         {.name = "iridescenceColor",
          .defaultValue = Vec3f{0.05f, 0.55f, 0.2f},
          .description = "The structural color seen face-on (along the strand's normal: a "
                         "feather's vane), linear RGB",
          .unit = "color",
          .group = "Iridescence"},
         {.name = "iridescenceShift",
          .defaultValue = 0.3,
          .description = "How far its hue turns from face-on to edge-on, in turns (+/-)",
          .unit = "turns",
          .softMin = -1.0,
          .softMax = 1.0,
          .group = "Iridescence"},
         {.name = "iridescenceOn",
          .defaultValue = std::string("all"),
          .description = "Where the iridescence shows: everywhere, on one vane of a feather, or "
                         "where the pattern is (or is not)",
          .choices = {"all", "leftVane", "rightVane", "pattern", "notPattern"},
          .group = "Iridescence"},
         {.name = "seed",
          .defaultValue = 0LL,
          .description = "Random seed",
          .advanced = true,
          .animatable = false,
          .group = "Advanced"}});
}

// The operator returns the input pointer when nothing applies, and otherwise adds only the
// channels that its active parts need.
TEST(FeatherColorOp, PassesPlainHairOnAndWritesOnlyWhatIsActive) {
    const auto hair = wavyStrands(3, 4);
    // The default pattern is bars, but hair without feathers has nothing to put them on, so the
    // very same set comes back.
    EXPECT_EQ(evaluateOn(*makeOperator("FeatherColor"), hair), hair);
    EXPECT_EQ(
        evaluateOn(*makeOperator("FeatherColor", {{"pattern", std::string("texture")}}), hair),
        hair)
        << "no image is needed off feathers";

    const auto iridescent = evaluateOn(
        *makeOperator("FeatherColor", {{"pattern", std::string("none")}, {"iridescence", 0.5}}),
        fourBarbs());
    // 4 strands of 3 points make 12 values, including those of the strand off any feather. With no
    // pattern and no down, the color channels stay absent.
    EXPECT_EQ(*iridescent->pointChannel("iridescence"), std::vector<float>(12, 0.5f));
    EXPECT_EQ(iridescent->pointChannel("colorR"), nullptr);

    auto downy = fourBarbs();
    // Leaves 3 entries for 4 strands. The operator must disregard such a channel and not index
    // past its end, so the input itself is returned.
    downy->addStrandChannel("isDown", 1.0f).pop_back();
    EXPECT_EQ(evaluateOn(*makeOperator("FeatherColor",
                                       {{"pattern", std::string("none")}, {"downStrength", 1.0}}),
                         downy),
              downy)
        << "an isDown channel of the wrong size is unused";
    // Restores a channel of the right size with strand 1 as the only down barb, which makes points
    // 3 to 5 the ones that change.
    downy->addStrandChannel("isDown", 0.0f)[1] = 1.0f;
    const Vec3f down{0.2f, 0.3f, 0.4f};
    const auto downed = evaluateOn(*makeOperator("FeatherColor", {{"pattern", std::string("none")},
                                                                  {"downStrength", 1.0},
                                                                  {"downColor", down}}),
                                   downy);
    // Once one barb is colored, the color channels exist for all points, so the other barbs must
    // be filled with their base color to look as before.
    const Vec3f base = StrandLook(*downy).baseColor(0);
    for (uint64_t j = 0; j < 3; ++j) {
        expectNear(pointColorAt(*downed, 3 + j), down, "down barb");
        EXPECT_EQ(pointColorAt(*downed, j), base) << "other barbs keep their colour";
    }
}

// The image is laid flat with the shaft at x = 0.5: left barbs run from there toward x = 0 and
// right barbs toward x = 1, while y follows the position along the feather.
TEST(FeatherColorOp, LaysOneImageAcrossBothVanes) {
    looktest::TempFolder folder;
    const std::string path = folder.writePng("feather.png", looktest::gradientPixels(255));
    // Loads the same file separately, so the expected colors come from the image and not from the
    // operator's output.
    const std::shared_ptr<const Texture> image = loadTexture(path);
    const auto strands = fourBarbs();
    const auto out = evaluateOn(
        *makeOperator("FeatherColor", {{"pattern", std::string("texture")}, {"texture", path}}),
        strands);
    // Gives the color expected at a spot of the image. Coordinates are first held within 0.125 to
    // 0.875, so a barb tip at x = 0 is compared with the sample at 0.125.
    const auto texel = [&](float x, float y) {
        const auto inside = [](float c) { return std::clamp(c, 0.125f, 0.875f); };
        const std::array<float, 4> rgba = image->sample(inside(x), inside(y));
        return Vec3f{rgba[0], rgba[1], rgba[2]};
    };
    for (uint64_t j = 0; j < 3; ++j) {
        // For the middle point, j = 1, t is 0.5 and u is 0.2 + 0.1 = 0.3, so the left barb reads x
        // = 0.25 and the right one x = 0.75. At j = 0 both read the shaft.
        const float t = static_cast<float>(j) / 2.0f;
        const float u = 0.2f + 0.2f * t;
        expectNear(pointColorAt(*out, j), texel(0.5f - t / 2.0f, u), "left " + std::to_string(j));
        expectNear(pointColorAt(*out, 3 + j), texel(0.5f + t / 2.0f, u),
                   "right " + std::to_string(j));
    }
    // Points 2 and 5 are the tips of the left and right barb at the same height, so a mirrored or
    // shared half would show up here.
    EXPECT_NE(pointColorAt(*out, 2), pointColorAt(*out, 5)) << "the vanes read opposite sides";
    // Strand 3 owns points 9 to 11. Its side is -1 like a left barb's, but its feather id of -1
    // keeps the image off it.
    const Vec3f base = StrandLook(*strands).baseColor(3);
    EXPECT_EQ(pointColorAt(*out, 10), base) << "featherId -1 is off the feathers";

    // Points 2, 5 and 8 are the tips of the left, right and middle barb. A barb with side 0
    // belongs to neither vane, so a single-vane setting skips it and only `both` covers it.
    const auto leftOnly =
        evaluateOn(*makeOperator("FeatherColor", {{"pattern", std::string("texture")},
                                                  {"texture", path},
                                                  {"vanes", std::string("left")}}),
                   strands);
    EXPECT_EQ(pointColorAt(*leftOnly, 2), pointColorAt(*out, 2));
    EXPECT_EQ(pointColorAt(*leftOnly, 5), StrandLook(*strands).baseColor(1)) << "right vane";
    EXPECT_EQ(pointColorAt(*leftOnly, 8), StrandLook(*strands).baseColor(2)) << "side 0";
    EXPECT_NE(pointColorAt(*out, 8), StrandLook(*strands).baseColor(2)) << "both covers side 0";
}

TEST(FeatherColorOp, MasksTheIridescence) {
    struct Case {
        const char* on;
        // Per strand of fourBarbs at its last point, then plain hair.
        std::array<float, 4> feather;
        float hair;
    };
    // The fourth barb has side -1 but gets 0 under leftVane, because a vane needs a feather. With
    // pattern none there is no pattern anywhere, so `pattern` masks everything out and
    // `notPattern` lets everything through, plain hair included.
    const Case cases[] = {
        {"all", {0.8f, 0.8f, 0.8f, 0.8f}, 0.8f},
        {"leftVane", {0.8f, 0.0f, 0.0f, 0.0f}, 0.0f},
        {"rightVane", {0.0f, 0.8f, 0.0f, 0.0f}, 0.0f},
        {"notPattern", {0.8f, 0.8f, 0.8f, 0.8f}, 0.8f},
        {"pattern", {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        const auto op = makeOperator("FeatherColor", {{"pattern", std::string("none")},
                                                      {"iridescence", 0.8},
                                                      {"iridescenceOn", std::string(c.on)}});
        const auto feathers = evaluateOn(*op, fourBarbs());
        // Index 3 * i + 2 is the last point of strand i: 2, 5, 8 and 11.
        for (uint64_t i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ((*feathers->pointChannel("iridescence"))[3 * i + 2], c.feather[i])
                << c.on << " strand " << i;
        const auto hair = evaluateOn(*op, wavyStrands(2, 3));
        EXPECT_FLOAT_EQ((*hair->pointChannel("iridescence"))[4], c.hair) << c.on;
    }

    // Here the default bars are active, so the mask depends on a real pattern. The strand off the
    // feathers must still get none.
    const auto patterned =
        evaluateOn(*makeOperator("FeatherColor",
                                 {{"iridescence", 1.0}, {"iridescenceOn", std::string("pattern")}}),
                   fourBarbs());
    const std::vector<float>& mask = *patterned->pointChannel("iridescence");
    // Iridescence runs from 0 to 1, so a sum of 0 means that each of the three points is 0.
    EXPECT_EQ(mask[9] + mask[10] + mask[11], 0.0f) << "featherId -1: no pattern";
}

// The messages are compared whole, so rewording one in the operator means changing it here too.
TEST(FeatherColorOp, ReportsBadChoicesAndImages) {
    looktest::TempFolder folder;
    struct Case {
        std::vector<Setting> settings;
        std::string message;
    };
    // Only builds the path. The file must not exist until the loop below has run, or the
    // missing-image case would load it.
    const std::string missing = folder.path("missing.png");
    // The first case has two bad values and expects the message about `pattern`, which fixes the
    // order of the checks. It also shows that names are case-sensitive: "Bars" is not "bars".
    const Case cases[] = {
        {{{"pattern", std::string("Bars")}, {"vanes", std::string("up")}},
         "FeatherColor: pattern must be one of none, texture, bars, chevrons, spots, fringe, eye"},
        {{{"vanes", std::string("up")}}, "FeatherColor: vanes must be both, left or right"},
        {{{"pattern", std::string("texture")}},
         "FeatherColor: pattern texture needs a texture image"},
        {{{"pattern", std::string("texture")}, {"texture", missing}},
         "FeatherColor: texture: cannot read '" + missing + "': file not found"},
        {{{"iridescenceOn", std::string("edges")}},
         "FeatherColor: iridescenceOn must be all, leftVane, rightVane, pattern or notPattern"},
    };
    // Uses barbs and not plain hair, because off feathers a texture pattern without an image is
    // accepted.
    for (const Case& c : cases)
        EXPECT_EQ(thrownMessage(
                      [&] { evaluateOn(*makeOperator("FeatherColor", c.settings), fourBarbs()); }),
                  c.message);

    // The settings stay the same while the file appears, so a changed hash can only come from the
    // file. Without that, a result cached for the missing image would be taken as current. The
    // pattern is still the default bars, so the path counts even when no image is drawn.
    const auto op = makeOperator("FeatherColor", {{"texture", missing}});
    const uint64_t absent = op->stateHash();
    folder.writePng("missing.png", looktest::gradientPixels(255));
    EXPECT_NE(op->stateHash(), absent) << "the image's identity enters the key";
}

// An incremental run gets the new input, the previous output and a list of changed strands, and
// must give the same channels as evaluating everything.
TEST(FeatherColorOp, IncrementalRunsMatchTheFullRun) {
    std::vector<Barb> barbs;
    // Integer division puts 10 barbs on each of the feathers 0 to 3, and odd barbs go to the right
    // vane. The last barb spans 0.78 to 0.98, so all of them stay within the feather's length.
    for (int k = 0; k < 40; ++k)
        barbs.push_back({0.02f * static_cast<float>(k), 0.02f * static_cast<float>(k) + 0.2f, 0.9f,
                         k % 2 ? 1.0f : -1.0f, static_cast<float>(k / 10)});
    const auto before = featherStrands(barbs, 6);
    // The default bars with a notPattern mask make both color and iridescence depend on where a
    // barb lies, so a stale strand would show in either.
    const std::vector<Setting> settings{{"iridescence", 0.6},
                                        {"iridescenceOn", std::string("notPattern")}};
    const auto op = makeOperator("FeatherColor", settings);
    const auto previous = evaluateOn(*op, before);
    // Edits a copy, because `before` must stay as it was: it is evaluated again below. Strand 7
    // moves along its feather and strand 30 goes from feather 3 to feather 1.
    auto input = std::make_shared<StrandSet>(*before);
    (*input->mutableStrandChannel("vaneU"))[7] = 0.5f;
    (*input->mutableStrandChannel("featherId"))[30] = 1.0f;
    const auto full = evaluateOn(*op, input);
    // The list has to name each strand that was edited. It is given as 30, 7 here and as 7, 30
    // below, so the order must not matter.
    const auto run = evaluateIncrementallyOn(*op, input, previous, listed({30, 7}));
    // Asserts and does not just expect, since the lines after it dereference the output.
    ASSERT_TRUE(run.handled);
    for (const char* name : {"colorR", "colorG", "colorB", "iridescence"})
        EXPECT_TRUE(looktest::sameChannel(*run.output, *full, name, true)) << name;
    // Passes a newly evaluated result as a temporary with the last flag set. That keeps `previous`
    // out of this run, so it can still serve as the reference below.
    const auto taken =
        evaluateIncrementallyOn(*op, input, evaluateOn(*op, before), listed({7, 30}), true);
    ASSERT_TRUE(taken.handled);
    for (const char* name : {"colorR", "iridescence"})
        EXPECT_TRUE(looktest::sameChannel(*taken.output, *full, name, true)) << name;
    // An empty list means that nothing changed, so the previous output comes back by pointer. The
    // input does differ from `before` here, which shows that the list decides and not a comparison
    // of the sets.
    EXPECT_EQ(evaluateIncrementallyOn(*op, input, previous, listed({})).output, previous);
    // A null list differs from an empty one: it says nothing about what changed, so the operator
    // declines and a full evaluation is needed.
    EXPECT_FALSE(evaluateIncrementallyOn(*op, input, previous, nullptr).handled);
}

} // namespace
} // namespace velloran
