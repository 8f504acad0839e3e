/*
 * Covers the text form of a card map preset: reading it with defaults, refusing bad input,
 * validating a preset in memory, and writing one that reads back. Reading evens out spelling but
 * validation does not, so "DirectX" is accepted from text and refused in a struct. Error messages
 * are part of what is tested, as is the order of the checks, since only the first problem is
 * reported.
 */
#include "cards/cardMapPresetText.h"

#include "cards/builtinCardMapPresets.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

// Returns the error message, or "read" if the text was accepted, so an unexpected success shows up
// as a plain mismatch. Only std::runtime_error is caught. The JSON library's own exceptions are
// not of that type, so the parser has to convert them or the test fails.
std::string readError(const std::string& text) {
    try {
        parseCardMapPreset(text);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "read";
}

// `fields` is pasted right after the name, so anything in it must begin with a comma. `files` is
// raw JSON and need not be a list, which the refusal cases use.
std::string presetText(const std::string& fields, const std::string& files) {
    return R"({"name": "P")" + fields + R"(, "files": )" + files + "}";
}

TEST(CardMapPresetText, ReadsKeysWithTheirDefaultsAndNormalisations) {
    // Format, normal and colour space are lowered in case, " TIF" is also trimmed and becomes
    // "tiff", and the unknown key "other" is ignored. Channels may be the numbers 0 and 1, which
    // are read as the constants "0" and "1", or a single string, which is read as a list of one.
    const CardMapPreset preset = parseCardMapPreset(presetText(
        R"(, "format": " TIF", "bitDepth": 32, "normal": "DirectX", "other": 1)",
        R"([{"map": "Mask", "channels": [0, 1, "ao"], "colorSpace": "SRGB"}, {"map": "D", "channels": "depth"}])"));
    EXPECT_EQ(preset.name, "P");
    EXPECT_EQ(preset.format, "tiff");
    EXPECT_EQ(preset.bitDepth, 32);
    EXPECT_EQ(preset.normal, "directx");
    EXPECT_FALSE(preset.builtin);
    EXPECT_TRUE(preset.path.empty());
    ASSERT_EQ(preset.files.size(), 2u);
    EXPECT_EQ(preset.files[0].channels, (std::vector<std::string>{"0", "1", "ao"}));
    EXPECT_EQ(preset.files[0].colorSpace, "srgb");
    EXPECT_EQ(preset.files[1].channels, (std::vector<std::string>{"depth"}));
    EXPECT_EQ(preset.files[1].colorSpace, "auto");

    // Has only the name and one file, so the values below are the defaults for keys left out.
    const CardMapPreset plain =
        parseCardMapPreset(presetText("", R"([{"map": "D", "channels": ["depth"]}])"));
    EXPECT_EQ(plain.format, "tga");
    EXPECT_EQ(plain.bitDepth, 8);
    EXPECT_EQ(plain.normal, "opengl");
}

TEST(CardMapPresetText, RefusesWithItsMessagesInOrder) {
    const std::string oneFile = R"([{"map": "D", "channels": ["depth"]}])";
    const struct {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"an array", "[]", "a card map preset is a JSON object"},
        {"no files", R"({"name": "P"})", "not a card map preset: no \"files\" list"},
        {"files an object", presetText("", "{}"), "not a card map preset: no \"files\" list"},
        {"a name of the wrong type", R"({"name": 3, "files": []})", ""},
        {"a file not an object", presetText("", "[3]"), ""},
        {"bmp", presetText(R"(, "format": "bmp")", oneFile), "unknown format bmp"},
        {"tga 16", presetText(R"(, "bitDepth": 16)", oneFile), "tga has no 16-bit form"},
        {"a huge depth", presetText(R"(, "bitDepth": 1e20)", oneFile), "tga has no 0-bit form"},
        {"a nameless preset without files", R"({"files": []})", "the preset has no name"},
        {"no files listed", presetText("", "[]"), "the preset writes no files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = readError(c.text);
        // Cases listed without a message check only the start of the error; the rest of its text
        // is left open.
        if (c.message.empty())
            EXPECT_EQ(error.rfind("not a card map preset: ", 0), 0u) << error;
        else
            EXPECT_EQ(error, c.message);
    }
    EXPECT_EQ(readError("{nope").rfind("not JSON: ", 0), 0u);
}

TEST(CardMapPresetText, ValidationReportsTheFirstProblem) {
    // Makes a preset that is valid apart from the file passed in, so any problem reported comes
    // from that file.
    const auto withFile = [](CardMapFile file) {
        CardMapPreset preset;
        preset.name = "P";
        preset.files = {std::move(file)};
        return preset;
    };
    // Map names are compared without regard to case, because "Color" and "color" count as the same
    // file. The message names the second one.
    CardMapPreset twoColors = withFile({"Color", {"color.r"}, "auto"});
    twoColors.files.push_back({"color", {"ao"}, "auto"});
    CardMapPreset badNormal = withFile({"D", {"depth"}, "auto"});
    badNormal.normal = "DirectX";
    // Copied from badNormal, so both the normal and the format are wrong. The expected message is
    // about the format, which is therefore checked first.
    CardMapPreset badFormat = badNormal;
    badFormat.format = "bmp";
    const struct {
        const char* name;
        CardMapPreset preset;
        std::string message;
    } cases[] = {
        {"builtin", builtinCardMapPresets()[2], ""},
        {"unknown format first", badFormat, "unknown format 'bmp'"},
        {"normal", badNormal, "the normal is opengl or directx, not 'DirectX'"},
        {"two files", twoColors, "two files named color"},
        {"file name", withFile({"a:b", {"ao"}, "auto"}), "'a:b' can't be in a file name"},
        {"five channels", withFile({"D", {"ao", "ao", "ao", "ao", "ao"}, "auto"}),
         "D: 1 to 4 channels, not 5"},
        {"no channels", withFile({"D", {}, "auto"}), "D: 1 to 4 channels, not 0"},
        {"colour space", withFile({"Color", {"ao"}, "SRGB"}),
         "Color: the color space is auto, srgb or linear, not 'SRGB'"},
        {"channel", withFile({"D", {"ao", "flow.z"}, "auto"}),
         "D: 'flow.z': flow has no channel z"},
        {"optional last", withFile({"C", {"iridescence?", "ao"}, "auto"}),
         "C: a channel only there when the groom has it ('?') comes last"},
    };
    // A valid preset yields no message, so the built-in one goes through the same comparison as
    // the faulty ones.
    for (const auto& c : cases)
        EXPECT_EQ(validateCardMapPreset(c.preset), c.message) << c.name;
}

TEST(CardMapPresetText, WritesSortedIndentedTextThatReadsBack) {
    CardMapPreset preset;
    preset.name = "Mine";
    preset.format = "png";
    preset.files = {{"Color", {"color.r", "color.g", "color.b"}, "linear"}, {"AO", {"ao"}, "auto"}};
    const std::string text = cardMapPresetJson(preset);
    // Keys are sorted and indented by two spaces. The colour space is written only when it is not
    // "auto", so "AO" has none, and an unset description is left out as well.
    EXPECT_EQ(text, R"({
  "bitDepth": 8,
  "files": [
    {
      "channels": [
        "color.r",
        "color.g",
        "color.b"
      ],
      "colorSpace": "linear",
      "map": "Color"
    },
    {
      "channels": [
        "ao"
      ],
      "map": "AO"
    }
  ],
  "format": "png",
  "name": "Mine",
  "normal": "opengl"
})");
    const CardMapPreset back = parseCardMapPreset(text);
    EXPECT_EQ(back.files[0].channels, preset.files[0].channels);
    // The value left out of the text comes back as the default, so nothing is lost by omitting it.
    EXPECT_EQ(back.files[1].colorSpace, "auto");
    preset.description = "Caf\xc3\xa9";
    EXPECT_NE(cardMapPresetJson(preset).find("\"description\": \"Caf\xc3\xa9\""),
              std::string::npos);
}

} // namespace
} // namespace velloran
