/*
 * Checks the JSON form of a tube spec: parsing a text over a base spec, the messages for bad
 * values, and writing a spec out again. A parse starts from the base, applies the keys present in
 * a fixed order and returns a new spec, so keys that are absent leave the base's values standing.
 * Shape names resolve to the built-in shapes or to an optional library, whose shapes the spec then
 * shares by pointer. The width scale divides widths on reading and multiplies them on writing, so
 * both calls need the same scale for a round trip.
 */
#include "guides/TubeSpecJson.h"

#include "guides/CustomTubeShape.h"
#include "guides/tests/squareOutline.h"

#include "mesh/tests/invalidArgumentMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran {
namespace {

using testkit::invalidArgumentMessage;
using testkit::squareOutline;

// Two shapes from one outline, differing only in name and in the last argument. "wide" is listed
// first on purpose: the error text below names them as "flat, wide", in name order.
TubeShapeLibrary wideAndFlat() {
    return {{"wide", makeCustomTubeShape("wide", squareOutline, false)},
            {"flat", makeCustomTubeShape("flat", squareOutline, true)}};
}

TEST(TubeSpecJson, FailuresNameTheKeyAndTheRule) {
    const TubeShapeLibrary library = wideAndFlat();
    struct Case {
        std::string text;
        // With null, the message lists only the built-in names; with a library, its names follow
        // them.
        const TubeShapeLibrary* library;
        std::string message;
    };
    // Some values are picked for their edges. 1e300 is a fine double but too large for a float, so
    // it counts as not a number. 8.0 and 2.0 are whole but written as floating point, and counts
    // must be JSON integers. 4294967304 is 2^32 + 8 and 4294967299 is 2^32 + 3: cut to 32 bits
    // they would become 8 and 3 and pass, so the range has to be checked at full width. A width of
    // 0 is allowed, an aspect of 0 is not.
    const std::vector<Case> cases = {
        {"[1]", nullptr, "tube: a JSON object"},
        {"\"tube\"", nullptr, "tube: a JSON object"},
        {R"({"shape": "Round"})", nullptr,
         "tube shape 'Round': one of round, ribbon, teardrop, blade"},
        {R"({"shape": "leaf"})", &library,
         "tube shape 'leaf': one of round, ribbon, teardrop, blade, flat, wide"},
        {R"({"shape": 3})", nullptr, "tube shape '': one of round, ribbon, teardrop, blade"},
        {R"({"width": "0.1"})", nullptr, "tube width: a number or a list of numbers"},
        {R"({"width": []})", nullptr, "tube width: an empty list"},
        {R"({"width": [0.1, -0.1]})", nullptr, "tube width: 0 or more"},
        {R"({"width": 1e300})", nullptr, "tube width: not a number"},
        {R"({"twist": [1, true]})", nullptr, "tube twist: numbers only"},
        {R"({"twist": {"a": 1}})", nullptr, "tube twist: a number or a list of numbers"},
        {R"({"aspect": [1, 0]})", nullptr, "tube aspect: above 0"},
        {R"({"aspect": null})", nullptr, "tube aspect: a number or a list of numbers"},
        {R"({"scaleWidth": -1})", nullptr, "tube scaleWidth: a number, 0 or more"},
        {R"({"scaleWidth": "2"})", nullptr, "tube scaleWidth: a number, 0 or more"},
        {R"({"samples": 8.0})", nullptr, "tube samples: 2 to 1024"},
        {R"({"samples": 1})", nullptr, "tube samples: 2 to 1024"},
        {R"({"samples": 1025})", nullptr, "tube samples: 2 to 1024"},
        {R"({"samples": -3})", nullptr, "tube samples: 2 to 1024"},
        {R"({"samples": 4294967304})", nullptr, "tube samples: 2 to 1024"},
        {R"({"samples": "8"})", nullptr, "tube samples: 2 to 1024"},
        {R"({"smooth": "sideways"})", nullptr, "tube smooth: width, aspect, twist or all"},
        {R"({"smooth": 1})", nullptr, "tube smooth: width, aspect, twist or all"},
        {R"({"smooth": "all", "passes": 0})", nullptr, "tube passes: 1 to 100"},
        {R"({"smooth": "all", "passes": 101})", nullptr, "tube passes: 1 to 100"},
        {R"({"smooth": "all", "passes": 4294967299})", nullptr, "tube passes: 1 to 100"},
        {R"({"smooth": "all", "passes": 2.0})", nullptr, "tube passes: 1 to 100"},
        // The keys act in a fixed order, whatever their order in the text.
        {R"({"width": -1, "shape": "Round"})", nullptr,
         "tube shape 'Round': one of round, ribbon, teardrop, blade"},
        {R"({"samples": 0, "aspect": 0})", nullptr, "tube aspect: above 0"},
    };
    // The 1 and 0 are the width scale and the minimum sample count, both neutral here.
    for (const Case& c : cases)
        EXPECT_EQ(
            invalidArgumentMessage([&] { parseTubeSpec(TubeSpec{}, c.text, 1, 0, c.library); }),
            c.message)
            << c.text;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The rest of the message for malformed text is left open.
    EXPECT_EQ(invalidArgumentMessage([] {
                  parseTubeSpec(TubeSpec{}, "{", 1, 0, nullptr);
              }).rfind("tube: ", 0),
              0u);
}

TEST(TubeSpecJson, KeysChangeOnlyWhatTheyName) {
    // The base differs from the defaults in shape, width and both twists, so a key that wrongly
    // reset one of them would show.
    TubeSpec base;
    base.shape = 2;
    base.width = {0.1f, 0.3f};
    base.twist = {0.5f};
    base.extraTwist = {0.25f};
    const auto parse = [&](const std::string& text, float widthScale = 1, uint64_t minSamples = 0) {
        return parseTubeSpec(base, text, widthScale, minSamples, nullptr);
    };

    // "passes" does nothing without "smooth", and unknown keys are ignored. The hash leaves
    // extraTwist out, which is why that list is compared separately.
    const TubeSpec same = parse(R"({"passes": 5, "other": true})");
    EXPECT_EQ(tubeSpecHash(0, same), tubeSpecHash(0, base));
    EXPECT_EQ(same.extraTwist, base.extraTwist);

    // Widths in the text are divided by the scale: 2 / 4 = 0.5.
    EXPECT_EQ(parse(R"({"width": 2})", 4).width, (std::vector<float>{0.5f}));
    // A scale of 0 cannot divide, so the width is taken as written.
    EXPECT_EQ(parse(R"({"width": 2})", 0).width, (std::vector<float>{2}));
    // scaleWidth acts after width and multiplies the new value, 1 * 2 = 2, not the base's list.
    EXPECT_EQ(parse(R"({"width": 1, "scaleWidth": 2})").width, (std::vector<float>{2}));
    EXPECT_EQ(parse(R"({"aspect": [2, 3]})").aspect, (std::vector<float>{2, 3}));
    EXPECT_EQ(parse(R"({"shape": "round"})").shape, 0);

    // Resampling brings width, aspect and twist to three values: {0.1, 0.3} gains 0.2 in the
    // middle and single values repeat. extraTwist keeps its own length.
    const TubeSpec resampled = parse(R"({"samples": 3})");
    ASSERT_EQ(resampled.width.size(), 3u);
    EXPECT_FLOAT_EQ(resampled.width[1], 0.2f);
    EXPECT_EQ(resampled.aspect, (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(resampled.twist, (std::vector<float>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(resampled.extraTwist, base.extraTwist);
}

TEST(TubeSpecJson, SmoothingRunsOverTheLongestListOrMinSamples) {
    TubeSpec base;
    base.width = {0, 1, 0};
    // One pass lowers the peak from 1 to 0.5, and the end values stay put.
    const TubeSpec once = parseTubeSpec(base, R"({"smooth": "width", "passes": 1})", 1, 0, nullptr);
    EXPECT_EQ(once.width, (std::vector<float>{0, 0.5f, 0}));
    EXPECT_EQ(once.aspect, (std::vector<float>{1})); // not selected, not resampled
    // The minimum of 5 beats the longest list, width with 3, so aspect grows to five values.
    // Leaving "passes" out is allowed; a constant list stays constant under smoothing, so the
    // number of passes doesn't show.
    const TubeSpec longer = parseTubeSpec(base, R"({"smooth": "aspect"})", 1, 5, nullptr);
    EXPECT_EQ(longer.aspect, (std::vector<float>(5, 1.0f)));
    // Two values have no interior: smoothing only resamples, one value becoming two.
    TubeSpec pair;
    // The default width has two values, which makes 2 the longest list and so the new length of
    // twist.
    pair.twist = {0.5f};
    EXPECT_EQ(parseTubeSpec(pair, R"({"smooth": "twist"})", 1, 0, nullptr).twist,
              (std::vector<float>{0.5f, 0.5f}));
}

TEST(TubeSpecJson, LibraryShapesReplaceTheBuiltInOne) {
    const TubeShapeLibrary library = wideAndFlat();
    TubeSpec base;
    base.shape = 3;
    const TubeSpec spec = parseTubeSpec(base, R"({"shape": "wide"})", 1, 0, &library);
    // A spec holds either a custom shape or a built-in index: taking "wide" resets the index from
    // 3 to 0, and taking "blade" below clears the pointer again.
    EXPECT_EQ(spec.shape, 0);
    // Compares pointers: the spec refers to the library's own object, not to an equal copy.
    EXPECT_EQ(spec.custom, library.at("wide"));
    const TubeSpec back = parseTubeSpec(spec, R"({"shape": "blade"})", 1, 0, &library);
    EXPECT_EQ(back.shape, 3);
    EXPECT_EQ(back.custom, nullptr);
}

TEST(TubeSpecJson, WrittenCompactlyAndReadBack) {
    // Pins the exact text: keys in alphabetical order, no spaces, and floats widened to double, so
    // 0.1f prints as 0.10000000149011612.
    EXPECT_EQ(tubeSpecJson(TubeSpec{}, 1), R"({"aspect":[1.0],"shape":"round","twist":[0.0],)"
                                           R"("width":[0.10000000149011612,0.10000000149011612]})");
    const TubeShapeLibrary library = wideAndFlat();
    TubeSpec spec;
    spec.custom = library.at("flat");
    // The lists have different lengths and must come back so, since writing does not resample.
    // Scaling by 2 is exact in binary floats, which lets the widths be compared with == after
    // going out doubled and coming back halved.
    spec.width = {0.3f, 0.05f, 0.2f};
    spec.aspect = {0.5f};
    spec.twist = {0, 1.25f};
    spec.extraTwist = {3};
    const std::string text = tubeSpecJson(spec, 2);
    // extraTwist is not written, so it is lost in a round trip and stays empty in the result.
    EXPECT_EQ(text.find("extra"), std::string::npos);
    // The text holds only the name "flat", so the same library is needed to get the same shape
    // pointer back.
    const TubeSpec back = parseTubeSpec(TubeSpec{}, text, 2, 0, &library);
    EXPECT_EQ(back.custom, spec.custom);
    EXPECT_EQ(back.width, spec.width);
    EXPECT_EQ(back.aspect, spec.aspect);
    EXPECT_EQ(back.twist, spec.twist);
    EXPECT_TRUE(back.extraTwist.empty());
}

} // namespace
} // namespace velloran
