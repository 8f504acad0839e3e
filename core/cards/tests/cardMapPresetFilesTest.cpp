/*
 * Exercises listing, finding, saving and deleting card map presets, which come from three places:
 * the built-in ones, the shared folders and the user folder. The fixture points two environment
 * variables at temporary folders before any preset call, because the folders are looked up through
 * them. Tests then write preset files by hand and check which ones win, which are replaced and
 * which are left alone. The last test does without the fixture and checks how the user folder is
 * chosen.
 */
#include "cards/cardMapPresetFiles.h"

#include "../../graph/tests/ScopedVariable.h"
#include "../../strands/tests/fullDisk.h"
#include "cardBakeFixtures.h"
#include "cards/cardMapPresetText.h"
#include "strands/replaceFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace velloran {
namespace {

using graphtest::ScopedVariable;

// The text of a preset with one file and one channel. `map` serves as a marker: when several files
// carry the same preset name, it shows which of them was used. Both strings go into the JSON
// unescaped, so they can't hold quotes or backslashes.
std::string presetFile(const std::string& name, const std::string& map = "D") {
    return R"({"name": ")" + name + R"(", "files": [{"map": ")" + map +
           R"(", "channels": ["depth"]}]})";
}

// A preset in memory, for saving. The name is kept exactly as given, outer spaces included, so
// that any trimming is done by the code under test.
CardMapPreset presetNamed(const std::string& name) {
    CardMapPreset preset;
    preset.name = name;
    preset.files = {{"D", {"depth"}, "auto"}};
    return preset;
}

// A shared folder and a user folder under the test's temporary folder, named by the
// environment for the test only.
class CardMapPresetFiles : public fixtures::BakeFolderTest {
protected:
    void SetUp() override {
        // Has to come first: the lines below build on `folder` and path(), which belong to the
        // base class.
        BakeFolderTest::SetUp();
        std::filesystem::create_directories(folder / "shared");
        std::filesystem::create_directories(folder / "user");
        // The list is separated by semicolons. The blank entries and the padding are there on
        // purpose: " ; <shared> ;" must give just the one folder.
        shared_.emplace("VELLORAN_CARD_PRESET_PATH", (" ; " + path("shared") + " ;").c_str());
        user_.emplace("VELLORAN_USER_CARD_PRESETS", path("user").c_str());
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp, so the variables are released before the base
        // class tears down.
        user_.reset();
        shared_.reset();
        BakeFolderTest::TearDown();
    }
    void write(const std::string& relative, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed at the end of the statement
        // and can be read at once.
        std::ofstream(folder / relative, std::ios::binary) << text;
    }
    std::vector<std::string> listedNames() {
        std::vector<std::string> names;
        for (const CardMapPreset& preset : cardMapPresets())
            names.push_back(preset.name);
        return names;
    }

    // Optional because the values depend on paths that are ready only after the base SetUp, so the
    // variables can't be constructed along with the fixture.
    std::optional<ScopedVariable> shared_;
    std::optional<ScopedVariable> user_;
};

TEST_F(CardMapPresetFiles, ListsBuiltinsThenFilesByNameFirstComeFirstKept) {
    // Three files carry one name in different letter case. a.json wins although b.json is written
    // first, because files are taken in path order, and the shared folder comes before the user
    // folder, so u.json loses too.
    write("shared/b.json", presetFile("Zeta", "FromB"));
    write("shared/a.json", presetFile("zeta", "FromA"));
    // An upper-case extension is still read as a preset file.
    write("shared/c.JSON", presetFile("alpha"));
    // Has the name of a built-in preset, apart from case, and is therefore left out; the built-in
    // one stays.
    write("shared/d.json", presetFile("unreal hair cards"));
    // A file that can't be parsed is skipped without spoiling the rest of the listing.
    write("shared/e.json", "{broken");
    write("shared/f.txt", presetFile("Text"));
    write("user/u.json", presetFile("ZETA"));
    write("user/v.json", presetFile("Mine"));
    EXPECT_EQ(cardPresetFolders(), (std::vector<std::string>{path("shared"), path("user")}));
    // Built-ins keep their own order, and the files follow sorted without regard to case. A plain
    // byte sort would put "Mine" before "alpha".
    EXPECT_EQ(listedNames(),
              (std::vector<std::string>{"Unreal Hair Cards", "Unreal (packed)", "Unity HDRP Hair",
                                        "Separate maps (all)", "alpha", "Mine", "zeta"}));
    const std::optional<CardMapPreset> zeta = findCardMapPreset(" ZETA ");
    ASSERT_TRUE(zeta);
    EXPECT_EQ(zeta->files[0].map, "FromA") << "the path sorting first wins";
    EXPECT_EQ(zeta->path, path("shared") + "/a.json");
    const std::optional<CardMapPreset> unity = findCardMapPreset(" unity hdrp hair ");
    ASSERT_TRUE(unity);
    EXPECT_EQ(unity->name, "Unity HDRP Hair");
    EXPECT_FALSE(findCardMapPreset("nothing"));

    const nlohmann::json listing = nlohmann::json::parse(cardMapPresetsJson());
    // Four built-ins and three files. Index 4 is therefore the first preset from a file, alpha.
    ASSERT_EQ(listing.size(), 7u);
    EXPECT_EQ(listing[0]["builtin"], true);
    EXPECT_EQ(listing[0]["path"], "");
    EXPECT_EQ(listing[4]["description"], "");
    EXPECT_EQ(listing[4]["files"][0]["colorSpace"], "auto");
}

TEST_F(CardMapPresetFiles, SavesIntoTheUserFolderReplacingTheSamePresetsFiles) {
    // The file name differs from the one a save would choose, so this file can be found only by
    // the preset name inside it.
    write("user/mypreset.json", presetFile("my preset"));
    write("shared/mine.json", presetFile("Shared One"));
    const std::string saved = saveCardMapPreset(presetNamed(" My Preset "));
    // The name is trimmed before it becomes the file name, and the case of the newly saved name is
    // used.
    EXPECT_EQ(saved, path("user") + "/My Preset.json");
    const std::vector<uint8_t> bytes = fixtures::fileBytes(saved);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(parseCardMapPreset(text).name, "My Preset");
    EXPECT_FALSE(std::filesystem::exists(folder / "user/mypreset.json"));
    EXPECT_TRUE(std::filesystem::exists(folder / "shared/mine.json")) << "shared files stay";
    EXPECT_TRUE(temporarySiblings(saved).empty());
    // Dots and slashes turn into underscores in the file name only. The preset keeps its real
    // name, which is how the delete below finds it as "a.B/c".
    EXPECT_EQ(saveCardMapPreset(presetNamed("a.b/c")), path("user") + "/a_b_c.json");
    EXPECT_EQ(cardPresetFileName(" Unity (mine) "), "Unity (mine).json");

    EXPECT_TRUE(deleteCardMapPreset(" a.B/c"));
    // The file went with the first call, so deleting again reports false instead of throwing.
    EXPECT_FALSE(deleteCardMapPreset("a.b/c"));
    EXPECT_FALSE(deleteCardMapPreset("Unreal Hair Cards"));
    EXPECT_FALSE(deleteCardMapPreset("Shared One")) << "shared files are never deleted";
    EXPECT_TRUE(std::filesystem::exists(folder / "shared/mine.json"));
}

TEST_F(CardMapPresetFiles, RefusesToSaveAndKeepsTheFileWhenTheWriteFails) {
    const struct {
        CardMapPreset preset;
        const char* message;
    } refused[] = {
        {presetNamed("unreal HAIR cards"),
         "'unreal HAIR cards' is a built-in preset: save it under another name"},
        {presetNamed(" custom "),
         "'Custom' is the panel's own: save the preset under another name"},
        {presetNamed(""), "the preset has no name"},
    };
    // The messages are compared whole. The built-in refusal repeats the name as typed, whereas "
    // custom " is answered with the fixed spelling 'Custom'.
    for (const auto& r : refused) {
        try {
            saveCardMapPreset(r.preset);
            ADD_FAILURE() << r.message << ": saved";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), r.message);
        }
    }
    // A full disk makes the write fail.
    write("user/Kept.json", presetFile("Kept", "Old"));
    try {
        // Lives only inside the try block, so it is destroyed before the handler runs and the
        // checks after it work with a normal disk.
        const testkit::FullDisk full;
        saveCardMapPreset(presetNamed("Kept"));
        ADD_FAILURE() << "saved";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "can't write " + path("user") + "/Kept.json");
    }
    EXPECT_TRUE(temporarySiblings(folder / "user/Kept.json").empty());
    const std::optional<CardMapPreset> kept = findCardMapPreset("Kept");
    ASSERT_TRUE(kept);
    // The earlier content must survive a failed save; writing straight over the file would have
    // lost it.
    EXPECT_EQ(kept->files[0].map, "Old");
}

TEST(CardMapPresetFolders, TheUserFolderComesFromTheProfileUnlessNamed) {
    {
        // Each case has its own block, so its variables are gone before the next case sets others.
        const ScopedVariable own("VELLORAN_USER_CARD_PRESETS", nullptr);
        const ScopedVariable profile("USERPROFILE", "C:\\Users\\me");
        EXPECT_EQ(userCardPresetFolder(), "C:/Users/me/Documents/Velloran/card_presets");
    }
    {
        const ScopedVariable own("VELLORAN_USER_CARD_PRESETS", "");
        const ScopedVariable profile("USERPROFILE", "");
        const ScopedVariable home("HOME", "/home/me");
        EXPECT_EQ(userCardPresetFolder(), "/home/me/Documents/Velloran/card_presets");
    }
    // Nothing names a folder from here to the end of the test. Looking up folders and deleting
    // then simply find nothing, while saving has to throw because it has nowhere to write.
    const ScopedVariable own("VELLORAN_USER_CARD_PRESETS", nullptr);
    const ScopedVariable profile("USERPROFILE", nullptr);
    const ScopedVariable home("HOME", nullptr);
    const ScopedVariable shared("VELLORAN_CARD_PRESET_PATH", nullptr);
    EXPECT_EQ(userCardPresetFolder(), "");
    EXPECT_TRUE(cardPresetFolders().empty());
    try {
        saveCardMapPreset(presetNamed("Mine"));
        ADD_FAILURE() << "saved";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "no user folder to save card presets in (no home folder)");
    }
    EXPECT_FALSE(deleteCardMapPreset("Mine"));
}

} // namespace
} // namespace velloran
