/*
 * Covers the lookup of presets: the order of the search folders, the user's own folder, and the
 * file a name resolves to. The first two tests steer the code through environment variables, with
 * nested blocks limiting how long a value applies. The last one builds a real folder tree and
 * passes its folders in directly.
 */
#include "presets/presetFolders.h"

#include "ScopedVariable.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using graphtest::ScopedVariable;
using graphtest::TemporaryFolder;
using Folders = std::vector<std::string>;

TEST(PresetFolders, PathPiecesThenUserThenBuiltIn) {
    {
        // Empty pieces are dropped, so ";;D:/p;;E:/q;" adds just D:/p and E:/q.
        const ScopedVariable path("VELLORAN_PRESET_PATH", ";;D:/p;;E:/q;");
        EXPECT_EQ(presetFolders("U", "B"), (Folders{"D:/p", "E:/q", "U", "B"}));
    }
    {
        // Only the semicolon separates; the colon and spaces stay in the piece, which keeps drive
        // letters whole.
        const ScopedVariable path("VELLORAN_PRESET_PATH", " a :b\\c");
        EXPECT_EQ(presetFolders("", "B"), (Folders{" a :b\\c", "B"}));
    }
    const ScopedVariable empty("VELLORAN_PRESET_PATH", "");
    EXPECT_EQ(presetFolders("U", ""), (Folders{"U"}));
    const ScopedVariable unset("VELLORAN_PRESET_PATH", nullptr);
    EXPECT_EQ(presetFolders("", ""), Folders{});
}

TEST(UserPresetFolder, OwnVariableElseTheProfilesDocuments) {
    const ScopedVariable home("HOME", "/home/u");
    {
        const ScopedVariable own("VELLORAN_USER_PRESETS", "C:\\mine");
        EXPECT_EQ(userPresetFolder(), "C:\\mine");
    }
    // An empty variable counts as unset, so the lookup goes on to USERPROFILE and then to HOME.
    const ScopedVariable own("VELLORAN_USER_PRESETS", "");
    {
        const ScopedVariable profile("USERPROFILE", "C:\\Users\\u");
        EXPECT_EQ(userPresetFolder(), "C:/Users/u/Documents/maya/velloran/presets");
    }
    const ScopedVariable profile("USERPROFILE", nullptr);
    EXPECT_EQ(userPresetFolder(), "/home/u/Documents/maya/velloran/presets");
    const ScopedVariable noHome("HOME", nullptr);
    EXPECT_EQ(userPresetFolder(), "");
}

TEST(PresetFilePath, FirstFolderWithTheFileAndNothingOutsideThem) {
    const TemporaryFolder root;
    const std::string user = root.text() + "/user";
    const std::string builtIn = root.text() + "/builtin";
    root.write("user/curls.json", "{}");
    const std::string builtInCurls = root.write("builtin/curls.json", "{}");
    const std::string waves = root.write("builtin/waves.json", "{}");
    // This makes a directory called folder.json, which must not be taken for a preset.
    root.write("builtin/folder.json/x", "");
    root.write("outside.json", "{}");

    EXPECT_EQ(presetFilePath("curls", {user, builtIn}), user + "/curls.json");
    EXPECT_EQ(presetFilePath("curls", {builtIn, user}), builtInCurls);
    EXPECT_EQ(presetFilePath("waves", {user, builtIn}), waves);
    // "../outside" would reach the outside.json written above, so the empty result shows a refused
    // name, not an absent file.
    for (const char* name : {"missing", "folder", "../outside", "..\\outside", "", "  "})
        EXPECT_EQ(presetFilePath(name, {user, builtIn}), "") << name;
}

} // namespace
} // namespace velloran
