/*
 * Checks the preset files of the built-in folder: their names, the folder the program finds them
 * in, their exact text after a round trip through a document, and their growth on two scalp sizes.
 * The tests that go through the files list them anew from disk, so a preset added to the folder is
 * covered at once and only the list of names needs an edit. Each file gets a document of its own,
 * so no graph carries over from one preset to the next.
 */
#include "app/document/Presets.h"
#include "app/document/builtInPresetFolder.h"

#include "app/meshfile/readTextFile.h"
#include "builtInFiles.h"
#include "presets/presetCategories.h"
#include "presets/presetJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

namespace velloran::app::presetstest {
namespace {

using nlohmann::ordered_json;

std::vector<std::string> builtInPresets() { return filesEndingIn(builtInPresetFolder(), ".json"); }

std::string stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

TEST(BuiltInPresets, TheFolderHoldsTheShippedPresets) {
    std::vector<std::string> names;
    for (const std::string& path : builtInPresets())
        names.push_back(stem(path));
    // The comparison covers order as well as content, so the list has to stay in the order
    // filesEndingIn gives.
    EXPECT_EQ(names, (std::vector<std::string>{"eyebrows", "feather_coat", "long_fur",
                                               "long_straight", "long_wavy", "ponytail",
                                               "short_dense_fur", "short_hair", "tight_curls"}));
}

// A folder of the build tree beside the program would hide the source's presets from it.
TEST(BuiltInPresets, TheProgramInTheBuildTreeFindsTheseFiles) {
    EXPECT_EQ(programsBuiltInFolder("presets"), builtInPresetFolder());
}

// Loading the graph into a groom and writing it back as Save as Preset does, with the file's own
// size and about, gives the file byte for byte: no key, default or order of its own.
TEST(BuiltInPresets, EachIsWrittenAsSaveAsPresetWritesIt) {
    const std::vector<std::string>& categories = presetCategories();
    for (const std::string& path : builtInPresets()) {
        SCOPED_TRACE(path);
        const std::string text = readTextFile(path);
        const ordered_json preset = ordered_json::parse(text);
        const ordered_json& about = preset.at("about");
        // A missing key reads as an empty string and fails an expectation below, while a missing
        // about throws at once.
        const std::string title = about.value("title", "");
        const std::string description = about.value("description", "");
        const std::string category = about.value("category", "");
        EXPECT_FALSE(title.empty());
        EXPECT_FALSE(description.empty());
        EXPECT_NE(std::find(categories.begin(), categories.end(), category), categories.end())
            << category;
        const double size = preset.value("size", 0.0);
        EXPECT_GT(size, 0.0);

        const std::unique_ptr<GroomDocument> document = openSample();
        // An ASSERT leaves the whole test, so the files after a failing one go unchecked; the
        // EXPECTs carry on with the next file.
        ASSERT_EQ(document->replaceGraph(presetGraphText(text, std::nullopt)), "");
        EXPECT_EQ(text, buildPresetJson(document->graphJson.dump(), size, title, description,
                                        category, "") +
                            "\n");
    }
}

TEST(BuiltInPresets, EachGrowsStrandsWithoutAMessageOnTheSampleAndOnAScalpThreeTimesItsSize) {
    const struct {
        const char* scalp;
        std::function<std::unique_ptr<GroomDocument>()> open;
    } scalps[] = {{"the sample's", openSample},
                  {"three times the sample's", [] { return scaledSample(3.0f); }}};
    for (const auto& scalp : scalps) {
        for (const std::string& path : builtInPresets()) {
            SCOPED_TRACE(std::string(scalp.scalp) + " scalp, " + path);
            const std::unique_ptr<GroomDocument> document = scalp.open();
            PresetApplied applied;
            ASSERT_EQ(applyPresetFile(*document, path, &applied), "");
            // Strands are counted as well as messages, since a graph could evaluate without a
            // message and still grow nothing.
            const Evaluated evaluated = evaluateFully(*document);
            EXPECT_EQ(evaluated.messages, "");
            EXPECT_GT(evaluated.strands, 0u);
            EXPECT_GT(applied.nodes, 3u);
        }
    }
}

} // namespace
} // namespace velloran::app::presetstest
