/*
 * Runs HairColor nodes on small generated strand sets and checks the channels they write, their
 * warnings and errors, and what an incremental run redoes. A test builds strands, makes the
 * operator from a settings list and evaluates it, with a LookContext where a scalp, a map catalog
 * or warnings matter. Results are held against known ranges, a direct call of hairColor, a texture
 * sample or a second evaluation. Comparing two runs strand by strand works because the random
 * draws follow the strand ids and the seed. Colors are stored per strand, and per point as well
 * once a tip color is blended in.
 */
#include "operators/HairColorOp.h"

#include "graph/GraphError.h"
#include "graph/ParamValue.h"
#include "images/Texture.h"
#include "images/loadTexture.h"
#include "lookFixtures.h"
#include "mesh/ScalpMesh.h"
#include "operatorFixtures.h"
#include "strands/HairColor.h"
#include "strands/Ramp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {
namespace {

using looktest::LookContext;
using optest::evaluateIncrementallyOn;
using optest::evaluateOn;
using optest::listed;
using optest::makeOperator;
using optest::Setting;
using optest::thrownMessage;
using optest::wavyStrands;

// A missing channel is recorded as a nonfatal failure, because the ASSERT macros need a function
// returning void. The static empty vector then gives the returned reference something that
// outlives the call. The reference otherwise points into the strand set, so the set must stay
// alive while it is used.
const std::vector<float>& strandValues(const StrandSet& strands, const char* name) {
    const std::vector<float>* values = strands.strandChannel(name);
    static const std::vector<float> none;
    EXPECT_NE(values, nullptr) << name;
    return values ? *values : none;
}

// Gathers one strand's color from its three separate channels by value; i is the strand's index in
// the set, not its id.
Vec3f strandColorAt(const StrandSet& strands, uint64_t i) {
    return {strandValues(strands, "colorR")[i], strandValues(strands, "colorG")[i],
            strandValues(strands, "colorB")[i]};
}

// The index counts points across the whole set, so a strand's own point needs the strand's offset
// added. The set must carry the three point channels, since the lookups are dereferenced directly;
// they exist once a tip color is blended in.
Vec3f pointColorAt(const StrandSet& strands, uint64_t point) {
    return {(*strands.pointChannel("colorR"))[point], (*strands.pointChannel("colorG"))[point],
            (*strands.pointChannel("colorB"))[point]};
}

// Pins the node's texts, defaults, ranges and groups as literals, so a deliberate change to the
// parameter table has to be made here too. Fields a row leaves out take the default values of the
// spec type.
TEST(HairColorOp, IsRegisteredWithItsParameterTable) {
    looktest::expectColorNode("HairColor",
                              "The hair's look: pigment and dye, a map, greys, randomness, a tip "
                              "color and the highlight (specular, roughness, tilt).",
                              "melanin pigment dye shading specular roughness", {"scalp"});
    // With a map named, the node must list the map catalog as a graph input beside the scalp. The
    // vectors are compared whole, so the order counts as well.
    EXPECT_EQ(makeOperator("HairColor", {{"map", std::string("paint")}})->graphInputsRead(),
              (std::vector<std::string>{"scalp", "maps"}));
    // The two rules split the rows by mode: melanin, redness, dye, greys and melaninRandom carry
    // the first, color and valueRandom the second. The map, hueRandom and saturationRandom rows
    // carry neither, as they apply in both modes.
    const ParamRule melaninMode{"mode", {"melanin"}};
    const ParamRule colorMode{"mode", {"color"}};
    optest::expectParamSpecs(
        "HairColor",
        {{.name = "mode",
          .defaultValue = std::string("melanin"),
          .description = "What colors the hair: melanin (natural hair: melanin and redness, and a "
                         "dye) or color (the color you pick, as it shows and renders); "
                         "PxrHairColor's Physical and Artistic modes",
          .choices = {"melanin", "color"},
          .group = "Base"},
         {.name = "melanin",
          .defaultValue = 0.35,
          .description = "Pigment, 0 (white, blond) to 1 (black) (mappable)",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Base",
          .showRule = melaninMode},
         {.name = "redness",
          .defaultValue = 0.2,
          .description =
              "Share of red pigment (pheomelanin), 0 (brown, black) to 1 (red) (mappable)",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Base",
          .showRule = melaninMode},
         {.name = "dye",
          .defaultValue = Vec3f{1, 1, 1},
          .description = "A color dyeing the pigment (white: none): its absorption adds to the "
                         "pigment's, as aiStandardHair combines its melanin and base color (a "
                         "Map's rgb output can drive it)",
          .unit = "color",
          .group = "Base",
          .showRule = melaninMode,
          .colorField = true},
         {.name = "color",
          .defaultValue = Vec3f{0.8f, 0.8f, 0.8f},
          .description = "The hair's color, as it shows and renders (white hair: 1, 1, 1); a "
                         "Map's rgb output plugged in colors each strand by its root (times this "
                         "color)",
          .unit = "color",
          .group = "Base",
          .showRule = colorMode,
          .colorField = true},
         {.name = "map",
          .defaultValue = std::string(),
          .description = "A color read at each root (empty: none): a map painted in Maps > "
                         "Paint, by name, a color set of that name on the scalp, or an image "
                         "file at the scalp's UVs. Mode color: it is the color; mode melanin: it "
                         "dyes the pigment",
          .group = "Base"},
         {.name = "greys",
          .defaultValue = 0.0,
          .description = "Share of strands with almost no pigment: grey and white hairs (mappable)",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Base",
          .showRule = melaninMode},
         {.name = "melaninRandom",
          .defaultValue = 0.1,
          .description = "Each strand's melanin up to this much more or less, at random",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .softMin = 0.0,
          .softMax = 0.5,
          .group = "Random",
          .showRule = melaninMode},
         {.name = "valueRandom",
          .defaultValue = 0.0,
          .description = "Each strand's color up to this share lighter or darker, at random",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Random",
          .showRule = colorMode},
         {.name = "hueRandom",
          .defaultValue = 0.0,
          .description = "Each strand's hue turned at random, up to half a turn either way at 1",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Random"},
         {.name = "saturationRandom",
          .defaultValue = 0.0,
          .description = "Each strand's saturation up to this share more or less, at random "
                         "(grey and white stay neutral)",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Random"},
         {.name = "clumpShare",
          .defaultValue = 0.5,
          .description = "How much of the randomness the strands of one clump share: 0 each "
                         "strand its own, 1 the whole clump alike (needs a Clump before "
                         "HairColor: its clumpChannel)",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Random"},
         {.name = "clumpChannel",
          .defaultValue = std::string("clumpId"),
          .description = "The channel naming each strand's clump, for clumpShare: a Clump's "
                         "clumpChannel (clumpId by default; with chained Clumps, the one whose "
                         "clumps should share a color)",
          .channel = ParamChannel::reads,
          .group = "Random",
          .channelOptional = true},
         {.name = "seed",
          .defaultValue = 0LL,
          .description = "Random seed",
          .advanced = true,
          .animatable = false,
          .group = "Advanced"},
         {.name = "tipColor",
          .defaultValue = Vec3f{0.55f, 0.42f, 0.28f},
          .description = "The color the strands blend toward at the tip (with tipStrength above "
                         "0; a Map's rgb output can drive it)",
          .unit = "color",
          .group = "Tip",
          .colorField = true},
         {.name = "tipStrength",
          .defaultValue = 0.0,
          .description = "How far toward tipColor the tips go, 0-1 (mappable, per point: a "
                         "painted per-point layer or an expression of t paints color along the "
                         "strands)",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Tip"},
         {.name = "tipProfile",
          .defaultValue = linearRamp(0.0f, 1.0f),
          .description =
              "Where along the strand the tip color shows, root to tip, times tipStrength",
          .group = "Tip"},
         {.name = "tipOffsetRandom",
          .defaultValue = 0.0,
          .description = "Each strand's tip color starts up to this share of its length earlier "
                         "or later, at random",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .softMin = 0.0,
          .softMax = 0.5,
          .group = "Tip"},
         {.name = "specular",
          .defaultValue = 0.3,
          .description = "Highlight strength, 0 none to 1 bright (mappable; 0.3 is "
                         "aiStandardHair's full specular tint)",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Highlight"},
         {.name = "specularRandom",
          .defaultValue = 0.0,
          .description = "Each strand's specular up to this share more or less, at random",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Highlight"},
         {.name = "roughness",
          .defaultValue = 0.5,
          .description = "Highlight spread, 0 sharp to 1 broad (mappable)",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Highlight"},
         {.name = "roughnessRandom",
          .defaultValue = 0.0,
          .description = "Each strand's roughness up to this share more or less, at random",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Highlight"},
         {.name = "tilt",
          .defaultValue = 3.0,
          .description = "Cuticle tilt, degrees: how far the highlight and its colored second "
                         "highlight move apart along the strand (real hair: 2-4)",
          .unit = "angle",
          .hardMin = -20.0,
          .hardMax = 20.0,
          .softMin = 0.0,
          .softMax = 10.0,
          .group = "Highlight"}});
}

// With no settings, the strand channels must hold just pigment and the color computed from it, and
// the highlight channels must be absent, which stands for their defaults.
TEST(HairColorOp, DefaultsGiveEachStrandPigmentAndNothingElse) {
    auto input = wavyStrands(40, 4);
    // Planted so that the absence checked at the end proves something: an incoming point color or
    // iridescence must be dropped, or it would sit beside the new strand color and contradict it.
    input->addPointChannel("iridescence", 0.5f);
    input->addPointChannel("colorR", 0.5f);
    const auto out = evaluateOn(*makeOperator("HairColor"), input);
    const std::vector<float>& melanin = strandValues(*out, "melanin");
    // Fatal on purpose: the loop below indexes this vector up to 39.
    ASSERT_EQ(melanin.size(), 40u);
    float low = 1.0f;
    float high = 0.0f;
    for (uint64_t i = 0; i < 40; ++i) {
        // The default melanin 0.35 moved by up to melaninRandom 0.1 gives the range from 0.25 up
        // to, but not including, 0.45.
        EXPECT_GE(melanin[i], 0.25f) << i;
        EXPECT_LT(melanin[i], 0.45f) << i;
        low = std::min(low, melanin[i]);
        high = std::max(high, melanin[i]);
        // Redness has no random parameter of its own, so the default arrives unchanged and an
        // exact comparison holds.
        EXPECT_EQ(strandValues(*out, "melaninRedness")[i], 0.2f);
        // The stored color must be exactly what hairColor gives for this strand's own drawn
        // melanin, the default redness and a white dye. The pigment channels and the color
        // channels therefore cannot drift apart.
        EXPECT_EQ(strandColorAt(*out, i), hairColor(melanin[i], 0.2f, Vec3f{1, 1, 1})) << i;
    }
    // The draws can span 0.2 in all, and forty of them should cover more than half of that. A draw
    // shared by the whole set would give a spread of 0.
    EXPECT_GT(high - low, 0.1f) << "melaninRandom 0.1 spreads the strands";
    for (const char* name : {"specular", "roughness", "tilt"})
        EXPECT_EQ(out->strandChannel(name), nullptr) << name;
    for (const char* name : {"colorR", "iridescence"})
        EXPECT_EQ(out->pointChannel(name), nullptr) << name;
    // Comparing addresses rather than values shows that the output refers to the same point array,
    // so coloring the strands copied no positions.
    EXPECT_EQ(&out->points.get(), &input->points.get()) << "points stay shared";
}

TEST(HairColorOp, GreysTakeAwayRednessAndMostPigment) {
    const auto input = wavyStrands(20, 2);
    const auto plain = evaluateOn(*makeOperator("HairColor"), input);
    const auto grey = evaluateOn(*makeOperator("HairColor", {{"greys", 1.0}}), input);
    for (uint64_t i = 0; i < 20; ++i) {
        EXPECT_EQ(strandValues(*grey, "melaninRedness")[i], 0.0f) << i;
        EXPECT_FLOAT_EQ(strandValues(*grey, "melanin")[i],
                        0.05f * strandValues(*plain, "melanin")[i])
            << i;
    }
}

// Separates the draws a clump shares (melanin, hue, saturation, value) from those that stay with
// the strand whatever clumpShare says (specular, roughness, tip offset and the choice of grey
// hairs).
TEST(HairColorOp, ClumpShareAlignsTheSharedDrawsOfOneClump) {
    auto input = wavyStrands(6, 3);
    // Floors 2, 2, 2, 0, 0 (NaN counts as 0) and 7.
    const std::vector<float> clumps{2.0f, 2.5f, 2.99f, 0.5f, std::nanf(""), 7.0f};
    // The added channel is returned by reference and overwritten whole, so the list needs one
    // value for each of the six strands.
    input->addStrandChannel("clumpId", 0.0f) = clumps;
    // Randomness of both kinds is switched on together, so one evaluation shows which values agree
    // inside a clump and which still differ.
    const std::vector<Setting> random{{"clumpShare", 1.0},     {"melaninRandom", 0.3},
                                      {"hueRandom", 0.4},      {"saturationRandom", 0.5},
                                      {"specularRandom", 1.0}, {"roughnessRandom", 1.0},
                                      {"tipStrength", 1.0},    {"tipOffsetRandom", 0.5}};
    const auto out = evaluateOn(*makeOperator("HairColor", random), input);
    const std::vector<float>& melanin = strandValues(*out, "melanin");
    const std::vector<float>& specular = strandValues(*out, "specular");
    const std::vector<float>& roughness = strandValues(*out, "roughness");
    // Expects two strands to match in the shared draws and to differ in their own. With three
    // points a strand, 3 * a + 1 is the middle point of strand a, for example point 4 for strand
    // 1; there a different tip offset shows as a different blend.
    const auto sameClump = [&](uint64_t a, uint64_t b) {
        EXPECT_EQ(melanin[a], melanin[b]) << a << " " << b;
        EXPECT_EQ(strandColorAt(*out, a), strandColorAt(*out, b)) << a << " " << b;
        EXPECT_NE(specular[a], specular[b]) << "each strand its own highlight";
        EXPECT_NE(roughness[a], roughness[b]);
        EXPECT_NE(pointColorAt(*out, 3 * a + 1), pointColorAt(*out, 3 * b + 1))
            << "each strand its own tip offset";
    };
    // Strands 0, 1 and 2 hold 2.0, 2.5 and 2.99, which share the floor 2, so two pairs cover the
    // clump.
    sameClump(0, 1);
    sameClump(1, 2);
    // Pairs 0.5 with NaN: both must land in clump 0 instead of NaN giving a strand draws of its
    // own or an invalid index.
    sameClump(3, 4);
    // Strand 5 sits alone in clump 7. Without this check, one draw shared by the whole set would
    // also pass.
    EXPECT_NE(melanin[0], melanin[5]);

    // One clump holds all forty strands. A grey choice made per clump would give 0 or 40 greys;
    // made per strand at a share of 0.5 it gives about 20, and the bounds accept 6 to 34.
    auto oneClump = wavyStrands(40, 2);
    oneClump->addStrandChannel("clumpId", 1.0f);
    const auto greys =
        evaluateOn(*makeOperator("HairColor", {{"clumpShare", 1.0}, {"greys", 0.5}}), oneClump);
    const std::vector<float>& redness = strandValues(*greys, "melaninRedness");
    // A redness of exactly 0 marks a grey hair, because the others keep the default redness of
    // 0.2.
    const auto greyCount = std::count(redness.begin(), redness.end(), 0.0f);
    EXPECT_GT(greyCount, 5) << "the grey choice is each strand's own";
    EXPECT_LT(greyCount, 35);

    // The clump channel is still on the input here, so the difference between strands 0 and 1
    // comes from clumpShare being 0.
    const auto own = evaluateOn(
        *makeOperator("HairColor", {{"clumpShare", 0.0}, {"melaninRandom", 0.3}}), input);
    EXPECT_NE(strandValues(*own, "melanin")[0], strandValues(*own, "melanin")[1])
        << "clumpShare 0: each strand draws on its own";

    // In mode color the value draw takes the place of the melanin draw. Strands 0 and 2 are both
    // in clump 2, strand 5 is in clump 7.
    auto colour = evaluateOn(
        *makeOperator("HairColor",
                      {{"mode", std::string("color")}, {"clumpShare", 1.0}, {"valueRandom", 0.5}}),
        input);
    EXPECT_EQ(strandColorAt(*colour, 0), strandColorAt(*colour, 2)) << "value draws shared";
    EXPECT_NE(strandColorAt(*colour, 0), strandColorAt(*colour, 5));
}

// Both warnings concern settings that have no visible effect. The cases put each one next to a
// similar setup that must stay silent.
TEST(HairColorOp, WarnsOfAClumpShareWithoutClumpsAndOfAnUnusedTipColor) {
    struct Case {
        std::vector<Setting> settings;
        std::vector<std::string> warnings;
    };
    const std::string noClumps = "clumpShare: no clumpId channel reaches HairColor (put it after "
                                 "a Clump), so each strand varies on its own";
    const std::string unusedTip =
        "tipColor is set but tipStrength is 0: raise tipStrength to see it";
    // A clumpShare left at its default of 0.5 stays silent without clumps, while 0.7 warns. With
    // melaninRandom at 0 and the other random amounts at their default 0, there is nothing to
    // share, so 0.7 is silent again. The tip color warns when it is changed while tipStrength is
    // 0.
    const Case cases[] = {
        {{{"hueRandom", 0.2}}, {}},
        {{{"hueRandom", 0.2}, {"clumpShare", 0.7}}, {noClumps}},
        {{{"melaninRandom", 0.0}, {"clumpShare", 0.7}}, {}},
        {{{"tipColor", Vec3f{1, 0, 0}}}, {unusedTip}},
        {{{"tipColor", Vec3f{1, 0, 0}}, {"tipStrength", 0.5}}, {}},
    };
    for (const Case& c : cases) {
        // A fresh context for each case keeps warnings of an earlier case out of the comparison.
        // The null scalp is enough, since no case names a map.
        LookContext look(nullptr);
        evaluateOn(*makeOperator("HairColor", c.settings), wavyStrands(3, 2), &look.context);
        // Comparing whole lists also catches a warning that is extra or repeated. The first
        // setting's name labels a failure, so a case added here needs at least one setting.
        EXPECT_EQ(look.warnings(), c.warnings) << c.settings.front().name;
    }
}

// Checks the declaration and the result together: channelsWritten must announce a highlight
// channel exactly when the evaluation leaves one on the strands.
TEST(HairColorOp, WritesHighlightChannelsOnlyOffTheirDefaults) {
    auto input = wavyStrands(3, 2);
    // The input brings 0.9 in all three channels, a value no case asks for. One left in the output
    // would override the node's default, so finding a channel absent shows that it was removed.
    for (const char* name : {"specular", "roughness", "tilt"})
        input->addStrandChannel(name, 0.9f);
    struct Case {
        std::vector<Setting> settings;
        std::vector<std::string> written;
    };
    // Setting a parameter to its default counts the same as leaving it alone, as the 0.3 and 3.0
    // row shows. The last row writes roughness although only its random amount is changed, because
    // the strands then no longer share the default.
    const Case cases[] = {
        {{}, {}},
        {{{"specular", 0.3}, {"tilt", 3.0}}, {}},
        {{{"tilt", -20.0}}, {"tilt"}},
        {{{"specular", 0.6}}, {"specular"}},
        {{{"roughnessRandom", 0.2}}, {"roughness"}},
    };
    for (const Case& c : cases) {
        const auto op = makeOperator("HairColor", c.settings);
        std::vector<std::string> declared;
        for (const ChannelUse& use : op->channelsWritten())
            declared.push_back(use.channel);
        // These five are declared in each case and in this order; the highlight channels follow.
        std::vector<std::string> expected{"melanin", "melaninRedness", "colorR", "colorG",
                                          "colorB"};
        expected.insert(expected.end(), c.written.begin(), c.written.end());
        EXPECT_EQ(declared, expected);
        const auto out = evaluateOn(*op, input);
        for (const char* name : {"specular", "roughness", "tilt"}) {
            // The find compares strings by content, not pointers, because the list holds
            // std::string.
            const bool written =
                std::find(c.written.begin(), c.written.end(), name) != c.written.end();
            EXPECT_EQ(out->strandChannel(name) != nullptr, written) << name;
        }
    }
    // The loop above checks presence alone. Here the value is checked as well: the tilt is stored
    // in degrees as it was set, once for each of the three strands.
    const auto tilted = evaluateOn(*makeOperator("HairColor", {{"tilt", -20.0}}), input);
    EXPECT_EQ(strandValues(*tilted, "tilt"), std::vector<float>(3, -20.0f));
}

TEST(HairColorOp, BlendsTowardTheTipColor) {
    // Three strands of 5, 1 and 3 points, so the offsets are 0, 5, 6 and 9. The strand with one
    // point is the edge case: its root is also its last point.
    const auto input = wavyStrands({5, 1, 3});
    const Vec3f tip{0.9f, 0.1f, 0.2f};
    const auto out =
        evaluateOn(*makeOperator("HairColor", {{"tipStrength", 1.0}, {"tipColor", tip}}), input);
    // Fatal, because pointColorAt dereferences the point channels without looking.
    ASSERT_NE(out->pointChannel("colorR"), nullptr);
    const uint64_t* offsets = out->offsets.get().data();
    for (uint64_t i = 0; i < 3; ++i) {
        const Vec3f strand = strandColorAt(*out, i);
        // The default tip profile is 0 at the root, so the strand color must come through there
        // with no rounding at all. This also covers the strand with one point, which must not take
        // the tip color.
        EXPECT_EQ(pointColorAt(*out, offsets[i]), strand) << "the root keeps the strand colour";
        if (out->strandPointCount(i) > 1) {
            // The last point of strand i lies just before the next strand's offset: for strand 2
            // that is 9 - 1 = 8. Profile 1 times tipStrength 1 gives the full tip color, up to the
            // rounding of the blend.
            const Vec3f end = pointColorAt(*out, offsets[i + 1] - 1);
            EXPECT_FLOAT_EQ(end.x, tip.x) << i;
            EXPECT_FLOAT_EQ(end.y, tip.y) << i;
            EXPECT_FLOAT_EQ(end.z, tip.z) << i;
        }
    }
}

// Follows a map name through the places it can resolve to: the catalog, a color set on the scalp
// and a channel on the strands.
TEST(HairColorOp, MapsColourTheRoots) {
    looktest::TempFolder folder;
    const std::string gradient = folder.writePng("gradient.png", looktest::gradientPixels(255));
    std::array<uint8_t, 64> white;
    // White is the neutral dye, so a map made of it must leave the pigment color as it was.
    white.fill(255);
    const std::string plain = folder.writePng("white.png", white);
    const auto scalp = looktest::uvScalp();
    const auto input = looktest::rootedStrands(6, 2);
    // Loads the same image outside the operator, which gives the expected colors a source of their
    // own.
    const std::shared_ptr<const Texture> texture = loadTexture(gradient);

    LookContext withMaps(scalp, {{"painted", MapCatalogEntry{"texture", gradient, 4}},
                                 {"blank", MapCatalogEntry{"texture", plain, 4}}});
    // In mode color the map replaces the color: the result equals the sample itself and is not
    // multiplied by the default color of 0.8.
    const auto picked = evaluateOn(*makeOperator("HairColor", {{"mode", std::string("color")},
                                                               {"map", std::string("painted")}}),
                                   input, &withMaps.context);
    for (uint64_t i = 0; i < 6; ++i) {
        // The lookup goes through the strand's root: root to UV on the scalp, UV to texture
        // sample. The fourth value of the sample takes no part in the color.
        const ScalpMesh::Uv uv = scalp->uvAt(input->roots.get()[i]);
        const std::array<float, 4> rgba = texture->sample(uv[0], uv[1]);
        EXPECT_EQ(strandColorAt(*picked, i), (Vec3f{rgba[0], rgba[1], rgba[2]})) << i;
        // Melanin is still written in mode color, as 0, so the strands carry no pigment beside the
        // chosen color.
        EXPECT_EQ(strandValues(*picked, "melanin")[i], 0.0f);
    }

    // In mode melanin a map dyes the pigment instead of replacing it. Strand ids and seed are the
    // same in both runs, so the melanin draws match and white must change nothing beyond rounding.
    const auto pigment = evaluateOn(*makeOperator("HairColor"), input, &withMaps.context);
    const auto dyedWhite = evaluateOn(*makeOperator("HairColor", {{"map", std::string("blank")}}),
                                      input, &withMaps.context);
    for (uint64_t i = 0; i < 6; ++i) {
        const Vec3f a = strandColorAt(*pigment, i);
        const Vec3f b = strandColorAt(*dyedWhite, i);
        EXPECT_FLOAT_EQ(a.x, b.x) << i;
        EXPECT_FLOAT_EQ(a.y, b.y) << i;
        EXPECT_FLOAT_EQ(a.z, b.z) << i;
    }

    // The catalog of this context holds painted and blank but not paint, so the name falls through
    // to the color set of the scalp.
    const auto painted = evaluateOn(
        *makeOperator("HairColor", {{"mode", std::string("color")}, {"map", std::string("paint")}}),
        input, &withMaps.context);
    const ScalpMesh::Color corner = scalp->colorAt("paint", input->roots.get()[3]);
    EXPECT_EQ(strandColorAt(*painted, 3), (Vec3f{corner[0], corner[1], corner[2]}))
        << "a colour set of the scalp";

    auto layered = looktest::rootedStrands(2, 2);
    // A channel with one number per strand can serve as a map too: its value is spread to red,
    // green and blue as a grey.
    layered->addStrandChannel("density", 0.25f);
    const std::vector<Setting> byLayer{{"mode", std::string("color")},
                                       {"map", std::string("density")}};
    // The two contexts differ in the scalp alone. Without one the layer is not applied and the
    // default 0.8 stays; with one the color becomes 0.25.
    LookContext noScalp(nullptr);
    LookContext onScalp(scalp);
    const auto unchanged =
        evaluateOn(*makeOperator("HairColor", byLayer), layered, &noScalp.context);
    const auto layer = evaluateOn(*makeOperator("HairColor", byLayer), layered, &onScalp.context);
    for (const char* channel : {"colorR", "colorG", "colorB"}) {
        EXPECT_FLOAT_EQ(strandValues(*unchanged, channel)[1], 0.8f)
            << "a guide layer without a scalp leaves the colour";
        EXPECT_FLOAT_EQ(strandValues(*layer, channel)[1], 0.25f) << "the layer's grey";
    }
}

// Compares whole messages, since they tell the user what to do next. The settings are checked at
// evaluation, so making the operator with a bad value does not throw by itself.
TEST(HairColorOp, ReportsBadModesAndMaps) {
    looktest::TempFolder folder;
    const auto scalp = looktest::uvScalp();
    auto input = wavyStrands(2, 2);
    // Four catalog entries that are found by name but cannot be used: a texture with no file, a
    // texture whose file was not written, a vertex map with no matching data on the scalp, and a
    // guide layer that the strands do not carry.
    const std::map<std::string, MapCatalogEntry> maps{
        {"empty", MapCatalogEntry{"texture", "", 4}},
        {"gone", MapCatalogEntry{"texture", folder.path("gone.png"), 4}},
        {"stale", MapCatalogEntry{"vertices", "", 1}},
        {"layer", MapCatalogEntry{"guides", "", 1}}};
    struct Case {
        std::vector<Setting> settings;
        bool withScalp;
        std::string message;
    };
    const std::string prefix = "HairColor: map '";
    // Mode names are case sensitive, as the first row shows. The look.png row runs without a scalp
    // and must report that before it looks for the file. In the last row melanin is hidden by mode
    // color, yet its broken expression is still reported.
    const Case cases[] = {
        {{{"mode", std::string("Color")}}, true, "HairColor: mode must be melanin or color"},
        {{{"map", std::string("x")}},
         true,
         prefix + "x': no map, color set or image of that name (Maps > Paint > New... makes a "
                  "map)"},
        {{{"map", std::string("empty")}},
         true,
         prefix + "empty': the texture map has no image file yet"},
        {{{"map", std::string("gone")}},
         true,
         prefix + "gone': cannot read '" + folder.path("gone.png") + "': file not found"},
        {{{"map", std::string("look.png")}},
         false,
         prefix + "look.png': an image needs a scalp with UVs"},
        {{{"map", std::string("stale")}},
         true,
         prefix + "stale': the vertex map does not fit this scalp (paint it again, or convert it)"},
        {{{"map", std::string("layer")}},
         true,
         prefix + "layer': a guide layer reaches the strands through Interpolate (put HairColor "
                  "after it); for painted color, convert the map to vertices or a texture"},
        {{{"mode", std::string("color")},
          {"melanin", MapRef{MapSource::expression, "missing * 2", 0, 0.0f, 1.0f, {}}}},
         true,
         "param 'melanin': the expression reads 'missing', which is neither a variable nor a "
         "channel of the strands"},
    };
    for (const Case& c : cases) {
        LookContext look(c.withScalp ? scalp : nullptr, maps);
        EXPECT_EQ(thrownMessage([&] {
                      evaluateOn(*makeOperator("HairColor", c.settings), input, &look.context);
                  }),
                  c.message);
    }
}

// An incremental run gets the new input, the previous output and a list of changed strands. It
// must either give what a full evaluation gives or decline, which leaves the work to a full
// evaluation.
TEST(HairColorOp, IncrementalRunsRedoTheListedStrandsOrDecline) {
    const std::vector<Setting> settings{
        {"tipStrength", 0.7}, {"hueRandom", 0.3}, {"specularRandom", 0.4}, {"tilt", 5.0}};
    const auto before = wavyStrands(30, 5);
    const auto previous = evaluateOn(*makeOperator("HairColor", settings), before);
    auto input = optest::movedStrands(*before, {4, 17}, Vec3f{0, 0, 1});
    // The moved strands also take a new id, so their draws change.
    input->ids.mutate(input->arrayMutex)[4] = 99;
    input->ids.mutate(input->arrayMutex)[17] = 98;
    const auto op = makeOperator("HairColor", settings);
    // The full evaluation of the changed input is the reference for the incremental runs below.
    const auto full = evaluateOn(*op, input);
    // The list is unsorted and names strand 17 twice. The run must cope with that and still hand
    // the list on exactly as it came.
    const auto run = evaluateIncrementallyOn(*op, input, previous, listed({17, 4, 17}));
    ASSERT_TRUE(run.handled);
    EXPECT_EQ(run.changes.strands, (std::vector<uint32_t>{17, 4, 17})) << "input 0's record";
    // The last argument of sameChannel selects strand channels (false) or point channels (true).
    // Roughness is left out because it stays at its default and has no channel.
    for (const char* name :
         {"melanin", "melaninRedness", "colorR", "colorG", "colorB", "specular", "tilt"})
        EXPECT_TRUE(looktest::sameChannel(*run.output, *full, name, false)) << name;
    for (const char* name : {"colorR", "colorG", "colorB"})
        EXPECT_TRUE(looktest::sameChannel(*run.output, *full, name, true)) << name;

    // Passes a temporary result and sets the last argument, which hands it over so the run may
    // take its arrays instead of copying them. The variable previous is not used for this, as
    // later checks still need it intact.
    const auto taken =
        evaluateIncrementallyOn(*op, input, evaluateOn(*op, before), listed({4, 17}), true);
    ASSERT_TRUE(taken.handled);
    for (const char* name : {"melanin", "colorR", "specular"})
        EXPECT_TRUE(looktest::sameChannel(*taken.output, *full, name, false))
            << name << " moved over from a handed-over result";
    EXPECT_TRUE(looktest::sameChannel(*taken.output, *full, "colorB", true));

    // An empty list means nothing changed, and the run answers with the same pointer. It relies on
    // the record and does not compare inputs: strands 4 and 17 do differ here from the ones
    // previous was made of.
    const auto same = evaluateIncrementallyOn(*op, input, previous, listed({}));
    ASSERT_TRUE(same.handled);
    EXPECT_EQ(same.output, previous) << "nothing changed: the previous output itself";

    // The expression reads longest, a value of the whole set, so one changed strand can alter the
    // tip blend of strands that are not listed. Redoing the listed ones would not be enough.
    const auto longest = makeOperator(
        "HairColor", {{"tipStrength",
                       MapRef{MapSource::expression, "t * length / longest", 0, 0.0f, 1.0f, {}}}});
    const auto previousLongest = evaluateOn(*longest, before);
    EXPECT_FALSE(evaluateIncrementallyOn(*longest, input, previousLongest, listed({4})).handled);
    // With no record at all, there is no telling which strands changed.
    EXPECT_FALSE(evaluateIncrementallyOn(*op, input, previous, nullptr).handled);
    // The default node leaves no point colors, so its result has no old values to keep for the
    // strands that are not listed.
    EXPECT_FALSE(evaluateIncrementallyOn(*op, input, evaluateOn(*makeOperator("HairColor"), before),
                                         listed({4}))
                     .handled)
        << "a previous result without the tip's channels";
}

} // namespace
} // namespace velloran
