#include "graph/writeNodeFile.h"

#include "../../strands/tests/fullDisk.h"
#include "GraphTestOperators.h"
#include "graph/NodeLibraryCache.h"
#include "nodeFileFixtures.h"
#include "strands/readTextFile.h"
#include "strands/replaceFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace velloran {
namespace {

using graphtest::thrownMessage;
using testkit::NodeEnvironment;
using testkit::NodeFolderTree;
using testkit::scriptNodeFile;

TEST(WriteNodeFile, WritesTheTextAsItsIdEndedByALineFeed) {
    const NodeFolderTree tree;
    const NodeEnvironment environment(nullptr, tree.path("user").c_str());
    const std::string text = scriptNodeFile("x.push", "Push");
    const std::string path = writeNodeFile(text, {});
    EXPECT_EQ(path, tree.path("user/x.push.vlnode"));
    EXPECT_EQ(readTextFile(path), text + "\n");
    const std::string ended = writeNodeFile(text + "\n", tree.path("other/deeper"));
    EXPECT_EQ(readTextFile(ended), text + "\n") << "folders are made; a final line feed is kept";
    EXPECT_EQ(nodeLibrary().size(), 1u);
    writeNodeFile(scriptNodeFile("x.more", "More"), {});
    EXPECT_EQ(nodeLibrary().size(), 2u) << "writing invalidates the listing";
}

TEST(WriteNodeFile, AFailedWriteKeepsTheOldFileAndNoTemporary) {
    const NodeFolderTree tree;
    const NodeEnvironment environment(nullptr, tree.path("user").c_str());
    const std::string old = tree.write("user/x.push.vlnode", "old bytes");
    {
        // The temporary cannot be written: the disk is full.
        const testkit::FullDisk full;
        EXPECT_EQ(thrownMessage([&] { writeNodeFile(scriptNodeFile("x.push", "Push"), {}); }),
                  "cannot write " + old);
    }
    EXPECT_EQ(readTextFile(old), "old bytes");
    EXPECT_TRUE(temporarySiblings(old).empty());
}

TEST(WriteNodeFile, RefusesBadTextsAndAMissingFolder) {
    const NodeFolderTree tree;
    {
        const NodeEnvironment environment(nullptr, nullptr);
        EXPECT_EQ(thrownMessage([] { writeNodeFile(scriptNodeFile("x.push", "Push"), {}); }),
                  "no folder to save the node in (set VELLORAN_USER_NODES)");
    }
    const NodeEnvironment environment(nullptr, tree.path("user").c_str());
    EXPECT_EQ(thrownMessage([] { writeNodeFile("[]", {}); }), "the node file is not a JSON object");
    EXPECT_FALSE(std::filesystem::exists(tree.path("user")));
}

TEST(LoadNodeFile, ImportsGoodFilesAsReadAndNamesTheBadOne) {
    const NodeFolderTree tree;
    const NodeEnvironment environment(nullptr, tree.path("user").c_str());
    const std::string text =
        "{ \"vlnode\": 1, \"id\": \"x.in\", \"version\": 1, \"label\": \"In\", "
        "\"script\": \"per point { }\" }\n";
    const std::string source = tree.write("elsewhere/any name.vlnode", text);
    EXPECT_EQ(readTextFile(loadNodeFile(source, {})), text);
    const std::string bad = tree.write("elsewhere/bad.vlnode", scriptNodeFile("x.bad", "  "));
    EXPECT_EQ(thrownMessage([&] { loadNodeFile(bad, tree.path("target")); }),
              "bad.vlnode: the node file needs a \"label\" (the name the menus show)");
    EXPECT_FALSE(std::filesystem::exists(tree.path("target")));
    EXPECT_EQ(thrownMessage([&] { loadNodeFile(tree.path("none.vlnode"), {}); }),
              "cannot read " + tree.path("none.vlnode"));
}

} // namespace
} // namespace velloran
