/*
 * Checks how preset files become catalogue entries, using real files in a temporary folder. The
 * first test covers listPresetFiles: which files count, which folder wins for a repeated stem, and
 * the sort order. The second covers readPresetEntry, which takes the texts from a file's "about"
 * object and describes an unreadable file in the entry instead of throwing.
 */
#include "presets/listPresetFiles.h"

#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velloran {
namespace {

using graphtest::TemporaryFolder;

std::vector<std::string> names(const std::vector<PresetEntry>& catalogue) {
    std::vector<std::string> out;
    for (const PresetEntry& entry : catalogue)
        out.push_back(entry.name);
    return out;
}

TEST(ListPresetFiles, OneRowPerStemSortedByBytesFirstFolderWins) {
    // Removing the folder is left to this object, so it must outlive every path used below.
    const TemporaryFolder root;
    const std::string user = root.text() + "/user";
    const std::string builtIn = root.text() + "/builtin";
    const std::string userBob = root.write("user/bob.json", R"({"about": {"title": "Mine"}})");
    // Unreadable as a preset: listing it would show "Cannot be read", so it must not be opened.
    root.write("builtin/bob.json", "[]");
    root.write("user/curly.json", "{}");
    // Differs from user/curly.json by case alone and still gets a row of its own: stems are
    // compared byte by byte.
    root.write("builtin/Curly.json", "{}");
    // None of these may be listed: the extension must be exactly .json in lower case, a stem is
    // required, a folder named c.json is no preset, and subfolders are not searched.
    for (const char* ignored : {"builtin/a.JSON", "builtin/b.json.bak", "builtin/.json",
                                "builtin/c.json/inner.json", "builtin/sub/d.json"})
        root.write(ignored, "{}");

    // A missing folder and a plain file given as a folder add no rows and raise no error. user
    // comes before builtIn, so its bob.json wins.
    const std::vector<PresetEntry> catalogue =
        listPresetFiles({root.text() + "/missing", root.write("file", ""), user, builtIn});
    // By bytes, upper case sorts before lower case, hence Curly before bob.
    EXPECT_EQ(names(catalogue), (std::vector<std::string>{"Curly", "bob", "curly"}));
    // Must be an ASSERT: the indexing below would run past the end of a shorter list.
    ASSERT_EQ(catalogue.size(), 3u);
    EXPECT_EQ(catalogue[1].title, "Mine");
    EXPECT_EQ(catalogue[1].description, "");
    EXPECT_EQ(catalogue[1].path, userBob);
    EXPECT_EQ(catalogue[0].path, builtIn + "/Curly.json");
}

TEST(ReadPresetEntry, AboutTextsTrimmedBrokenFilesDescribed) {
    const TemporaryFolder root;
    struct Case {
        const char* content;
        const char* title;
        const char* description;
        const char* category;
    };
    // "Wet look" is the title made from the stem wet_look. It is used when the about's title is
    // missing, blank or not a string, and for files that cannot be read. A repeated "about"
    // replaces the earlier one whole, so the category Fur is lost along with the title Old.
    const Case cases[] = {
        {R"({"about": {"title": "  Soft  ", "description": "d", "category": "Hair"}})", "Soft", "d",
         "Hair"},
        {R"({"about": {"title": "   ", "category": 3}, "title": "top"})", "Wet look", "", ""},
        {R"({"about": "x"})", "Wet look", "", ""},
        {"[1, 2]", "Wet look", "Cannot be read: the preset is not a JSON object", ""},
        {R"({"about": {)", "Wet look", "Cannot be read: the preset is not a JSON object", ""},
        // The whole text must be an object, also past "about".
        {R"({"about": {"title": "Soft"}, "nodes": [)", "Wet look",
         "Cannot be read: the preset is not a JSON object", ""},
        {R"({"about": {"title": "Soft"}} 3)", "Wet look",
         "Cannot be read: the preset is not a JSON object", ""},
        {"{\"about\": {\"title\": \"Soft\"}, // note\n\"x\": 1}", "Wet look",
         "Cannot be read: the preset is not a JSON object", ""},
        {"", "Wet look", "Cannot be read: the preset is not a JSON object", ""},
        // Later duplicates replace earlier ones; texts elsewhere are not the about's.
        {R"({"about": {"title": "Old", "category": "Fur"}, "about": {"title": "New"}})", "New", "",
         ""},
        {R"({"about": {"title": "Soft", "title": " "}})", "Wet look", "", ""},
        {R"({"about": {"title": {"title": "x"}, "category": ["Hair"]}, "nodes": {"title": "n"},)"
         R"( "more": [{"description": "m"}]})",
         "Wet look", "", ""},
        {R"({"nodes": [], "about": {"description": "late", "x": {"category": "c"}}})", "Wet look",
         "late", ""},
    };
    for (const Case& c : cases) {
        // Every case uses the same file name, so the title made from the stem is the same
        // throughout and only the content differs.
        const std::string path = root.write("wet_look.json", c.content);
        const PresetEntry entry = readPresetEntry("wet_look", path);
        EXPECT_EQ(entry.name, "wet_look");
        EXPECT_EQ(entry.title, c.title) << c.content;
        EXPECT_EQ(entry.description, c.description) << c.content;
        EXPECT_EQ(entry.category, c.category) << c.content;
        EXPECT_EQ(entry.path, path);
    }
    // A file that is not there gets its own message with the path, apart from the one for bad
    // content.
    const std::string missing = root.text() + "/gone.json";
    EXPECT_EQ(readPresetEntry("gone", missing).description,
              "Cannot be read: cannot read " + missing);
}

} // namespace
} // namespace velloran
