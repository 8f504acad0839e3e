/*
 * Writes a small tree of node files, has the library read it and compares the JSON report
 * character by character. The folders come from three places, the path variable, the user variable
 * and the document folder, and all are set before the report is asked for. The files hold scripts,
 * a compound and one broken node, so the node, error and folder parts of the report all have
 * content.
 */
#include "graph/nodeLibraryJson.h"

#include "graph/NodeTypeCatalog.h"
#include "nodeFileFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace velloran {
namespace {

using testkit::NodeEnvironment;
using testkit::NodeFolderTree;
using testkit::scriptNodeFile;

TEST(NodeLibraryJson, ReportsNodesErrorsAndFoldersCompact) {
    // The expected text holds numbers that follow from these sizes: the first category outside the
    // list has order 13 and the next 14, and the first library node has order 1069. A changed
    // catalogue stops the test here instead of in a long text difference.
    ASSERT_EQ(nodeCategories().size(), 13u);
    ASSERT_EQ(nodeTypeCatalog().size(), 69u);
    const NodeFolderTree tree;
    const std::string path = tree.path("path");
    const std::string user = tree.path("user");
    const std::string doc = tree.path("doc");
    const NodeEnvironment environment((path + ";").c_str(), user.c_str());
    setNodeLibraryDocumentFolder(doc);
    // Outer blanks and case do not count in a category: " Braids " becomes braids, and " SHAPE "
    // below finds the listed shape.
    tree.write("path/custom.vlnode",
               scriptNodeFile("x.custom", "Custom", R"(,"category":" Braids ","author":"Ann")"));
    tree.write("user/builtin.vlnode",
               scriptNodeFile("x.builtin", "Builtin", R"(,"category":" SHAPE ","license":"MIT")"));
    // Version 0 is below the lowest accepted one, so this node goes to the errors, which still
    // name its id.
    tree.write("user/broken.vlnode", R"({"vlnode":1,"id":"x.broken","version":0})");
    // The category is given by its title here and is reported by its key, field. The input
    // declares no type, yet the report shows a required Strands input.
    tree.write("doc/mine.vlnode",
               R"({"vlnode":1,"id":"x.mine","version":2,"label":"Mine","category":"Fields & curves",
                   "graph":{"nodes":[{"name":"in","type":"Input"}],"output":"in"},
                   "inputs":[{"name":"strands"}]})");
    // With no category of its own, this node lands in mynodes.
    tree.write("doc/plain.vlnode", scriptNodeFile("x.plain", "Plain"));
    const std::string script = R"("inputs":[{"name":"strands","type":"Strands","optional":false}],)"
                               R"("output":{"name":"out","type":"Strands"})";
    // Nodes do not follow the folder order: x.builtin from the user folder comes before x.custom
    // from the path folder. The keywords keep two blanks where the author is empty.
    const std::string expected =
        R"({"nodes":[)"
        R"({"type":"node:x.builtin","id":"x.builtin","version":1,"label":"Builtin","category":"shape","categoryTitle":"Shape","categoryOrder":2,"order":1069,"description":"","keywords":"library script  x.builtin","kind":"script","author":"","license":"MIT","icon":"","path":")" +
        tree.path("user/builtin.vlnode") + R"(",)" + script +
        R"(},{"type":"node:x.custom","id":"x.custom","version":1,"label":"Custom","category":"braids","categoryTitle":"Braids","categoryOrder":13,"order":1070,"description":"","keywords":"library script Ann x.custom","kind":"script","author":"Ann","license":"","icon":"","path":")" +
        tree.path("path/custom.vlnode") + R"(",)" + script +
        R"(},{"type":"node:x.mine","id":"x.mine","version":2,"label":"Mine","category":"field","categoryTitle":"Fields & Curves","categoryOrder":10,"order":1071,"description":"","keywords":"library compound  x.mine","kind":"compound","author":"","license":"","icon":"","path":")" +
        tree.path("doc/mine.vlnode") +
        R"(","inputs":[{"name":"strands","type":"Strands","optional":false}],"output":{"name":"out","type":"Strands"})"
        R"(},{"type":"node:x.plain","id":"x.plain","version":1,"label":"Plain","category":"mynodes","categoryTitle":"My Nodes","categoryOrder":14,"order":1072,"description":"","keywords":"library script  x.plain","kind":"script","author":"","license":"","icon":"","path":")" +
        tree.path("doc/plain.vlnode") + R"(",)" + script + R"(}],"errors":[{"path":")" +
        tree.path("user/broken.vlnode") +
        R"(","id":"x.broken","error":"\"version\" must be a whole number from 1"}],)"
        R"("dirs":[")" +
        path + R"(",")" + user + R"(",")" + doc + R"("],"userDir":")" + user + R"("})";
    EXPECT_EQ(nodeLibraryJson(), expected);
}

} // namespace
} // namespace velloran
