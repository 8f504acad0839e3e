/*
 * Checks how the list of node folders is put together from environment variables, the user's
 * profile and a document folder set at run time. ScopedVariable objects supply the variables, and
 * the list comparisons cover order as well as members. The document folder outlives the call that
 * sets it, so the first test empties it again once it has been checked.
 */
#include "graph/nodeFolders.h"

#include "ScopedVariable.h"
#include "graph/NodeLibraryCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran {
namespace {

using graphtest::ScopedVariable;
using Folders = std::vector<std::string>;

TEST(NodeFolders, PathPiecesThenTheUserFolderThenTheDocumentFolder) {
    // Blanks around a piece are cut and empty pieces dropped, so " a ;;b; " leaves just a and b.
    const ScopedVariable path("VELLORAN_NODE_PATH", " a ;;b; ");
    const ScopedVariable user("VELLORAN_USER_NODES", "/u");
    EXPECT_EQ(nodeFolders(), (Folders{"a", "b", "/u"}));
    setNodeLibraryDocumentFolder("/doc");
    EXPECT_EQ(nodeFolders(), (Folders{"a", "b", "/u", "/doc"}));
    EXPECT_EQ(nodeLibraryDocumentFolder(), "/doc");
    setNodeLibraryDocumentFolder({});
    const ScopedVariable repeated("VELLORAN_NODE_PATH", "/u;/u");
    EXPECT_EQ(nodeFolders(), (Folders{"/u", "/u", "/u"})) << "repeats stay";
}

TEST(NodeFolders, TheUserFolderFallsBackToTheProfile) {
    // An empty variable counts like an unset one: both let the search go on from
    // VELLORAN_USER_NODES to USERPROFILE and then HOME. When none gives a folder, the result is
    // empty text and the list gets no entry for it.
    const struct {
        const char* userNodes;
        const char* profile;
        const char* home;
        std::string folder;
    } cases[] = {
        {"/mine", "C:\\Users\\me", "/home/me", "/mine"},
        {"", "C:\\Users\\me", "/home/me", "C:/Users/me/Documents/Velloran/nodes"},
        {nullptr, "", "/home/me", "/home/me/Documents/Velloran/nodes"},
        {nullptr, nullptr, "/home/me/", "/home/me/Documents/Velloran/nodes"},
        {nullptr, nullptr, nullptr, ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        const ScopedVariable user("VELLORAN_USER_NODES", c.userNodes);
        const ScopedVariable profile("USERPROFILE", c.profile);
        const ScopedVariable home("HOME", c.home);
        const ScopedVariable path("VELLORAN_NODE_PATH", nullptr);
        EXPECT_EQ(userNodeFolder(), c.folder) << c.folder;
        EXPECT_EQ(nodeFolders(), c.folder.empty() ? Folders{} : Folders{c.folder});
    }
}

} // namespace
} // namespace velloran
