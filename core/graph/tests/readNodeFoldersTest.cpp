/*
 * Checks how folders of node files become a list of LibraryNode entries, and how a signature tells
 * that the files changed. Each test writes files into a NodeFolderTree, passes folder paths to
 * readNodeFolders or nodeFolderSignature, and compares the result. Order matters twice: the order
 * of the folders settles which file gets an id, while the entries come back sorted by label. A
 * faulty file is no failure of the call; it stays in the list with its error filled in.
 */
#include "graph/readNodeFolders.h"

#include "nodeFileFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace velloran {
namespace {

using testkit::NodeFolderTree;
using testkit::scriptNodeFile;

// "label id error-or-ok" per entry.
std::vector<std::string> summary(const std::vector<LibraryNode>& nodes) {
    // An entry without an id leaves two spaces in a row, which the expected lines below rely on.
    std::vector<std::string> lines;
    for (const LibraryNode& node : nodes)
        lines.push_back(node.label + " " + node.id + " " +
                        (node.error.empty() ? "ok" : node.error));
    return lines;
}

using Lines = std::vector<std::string>;

TEST(ReadNodeFolders, EarlierFoldersAndFileNamesWinAnId) {
    const NodeFolderTree tree;
    tree.write("user/b.vlnode", scriptNodeFile("x.same", "User"));
    tree.write("doc/a.vlnode", scriptNodeFile("x.same", "Document"));
    tree.write("user/a.vlnode", scriptNodeFile("x.twice", "First"));
    tree.write("user/c.vlnode", scriptNodeFile("x.twice", "Second"));
    // The folder counts before the file name: user/b keeps x.same although doc/a sorts earlier by
    // name. Within one folder the earlier name wins, so a beats c. The folder that does not exist
    // is skipped without an error.
    EXPECT_EQ(summary(readNodeFolders({tree.path("user"), tree.path("missing"), tree.path("doc")})),
              (Lines{"First x.twice ok", "User x.same ok"}));
}

TEST(ReadNodeFolders, ABrokenFileStillClaimsItsId) {
    const NodeFolderTree tree;
    // Its format is too new to use, but id and label can be read, so it hides the good file of the
    // same id in the later folder.
    tree.write("one/broken.vlnode", R"({"vlnode":2,"id":"x.node","label":"Broken"})");
    tree.write("two/good.vlnode", scriptNodeFile("x.node", "Good"));
    const std::vector<LibraryNode> nodes = readNodeFolders({tree.path("one"), tree.path("two")});
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].label, "Broken");
    EXPECT_EQ(nodes[0].version, 0);
    EXPECT_TRUE(nodes[0].definitionText.empty());
    EXPECT_EQ(nodes[0].error,
              "the node file is of format 2, newer than this Velloran reads (1): update Velloran "
              "to use it");
}

// The file names run against the labels, so sorting by name would put "beta" first. Subfolders are
// not entered, and an extension in capitals does not count.
TEST(ReadNodeFolders, OnlyExactNodeExtensionsSortedByLabelThenId) {
    const NodeFolderTree tree;
    tree.write("f/1.vlnode", scriptNodeFile("x.b", "beta"));
    tree.write("f/2.vlnode", scriptNodeFile("x.a", "Alpha"));
    tree.write("f/3.vlnode", scriptNodeFile("x.c", "alpha"));
    tree.write("f/4.VLNODE", scriptNodeFile("x.d", "Capital"));
    tree.write("f/5.vlnode.tmp", scriptNodeFile("x.e", "Temporary"));
    tree.write("f/sub/6.vlnode", scriptNodeFile("x.f", "Nested"));
    EXPECT_EQ(summary(readNodeFolders({tree.path("f")})),
              (Lines{"Alpha x.a ok", "alpha x.c ok", "beta x.b ok"}));
}

TEST(ReadNodeFolders, EntriesCarryTheirHeaderAndFallBackLabels) {
    const NodeFolderTree tree;
    const std::string path = tree.write(
        "f/full.vlnode",
        scriptNodeFile(
            "x.full", "  Full  ",
            R"(,"category":" Shape ","description":"d","author":"a","license":"l","icon":"i","version":7)"));
    tree.write("f/nolabel.vlnode", R"({"vlnode":1,"id":"x.nolabel","version":1})");
    // 1.0 is not taken as a whole version and 5 is not taken as a label, so the version is 0 and
    // the label falls back to the file's name without its extension.
    tree.write("f/nothing.vlnode", R"({"version":1.0,"label":5})");
    tree.write("f/text.vlnode", "not json");
    const std::vector<LibraryNode> nodes = readNodeFolders({tree.path("f")});
    ASSERT_EQ(nodes.size(), 4u);
    const LibraryNode& full = nodes[0];
    EXPECT_EQ(full.label, "Full");
    EXPECT_EQ(full.category, "Shape");
    EXPECT_EQ(full.description + full.author + full.license + full.icon, "dali");
    EXPECT_EQ(full.version, 7);
    EXPECT_EQ(full.kind, "script");
    EXPECT_EQ(full.path, path);
    EXPECT_EQ(full.error, "");
    // With no label in the file, the id stands in where there is one, as for x.nolabel; otherwise
    // the file name does.
    EXPECT_EQ(
        summary({nodes[1], nodes[2], nodes[3]}),
        (Lines{"nothing  not a node file: it has no \"vlnode\" format number",
               "text  the node file is not valid JSON",
               "x.nolabel x.nolabel the node file needs a \"label\" (the name the menus show)"}));
    EXPECT_EQ(nodes[1].kind, "compound");
    EXPECT_EQ(nodes[1].version, 0);
    EXPECT_EQ(nodes[2].kind, "");
}

TEST(ReadNodeFolders, TheSignatureFollowsTheNodeFilesOnly) {
    const NodeFolderTree tree;
    const std::vector<std::string> folders{tree.path("f"), tree.path("missing")};
    const std::string empty = nodeFolderSignature(folders);
    // Each folder adds its path and a bar, even if it does not exist.
    EXPECT_EQ(empty, tree.path("f") + "|" + tree.path("missing") + "|");
    const std::string file = tree.write("f/a.vlnode", "{}");
    const std::string one = nodeFolderSignature(folders);
    EXPECT_NE(one, empty);
    tree.write("f/other.txt", "x");
    EXPECT_EQ(nodeFolderSignature(folders), one);
    // The new text is three bytes instead of two, so the file differs in size even if both writes
    // get the same time stamp.
    tree.write("f/a.vlnode", "{ }");
    EXPECT_NE(nodeFolderSignature(folders), one) << "resized";
    std::filesystem::remove(file);
    // The signature depends on what is in the folders now, so removing the file brings the first
    // value back.
    EXPECT_EQ(nodeFolderSignature(folders), empty);
}

} // namespace
} // namespace velloran
