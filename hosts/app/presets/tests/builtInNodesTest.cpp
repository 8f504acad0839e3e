/*
 * Checks the node files that ship with the program, first as files and then at work. Each one is
 * parsed directly and also read through the folder reader, which reports a node's error as a field
 * instead of throwing. Each node is then wired into a freshly opened sample groom and evaluated,
 * so one node's changes can't affect the next.
 */
#include "app/document/builtInNodeFolder.h"

#include "app/meshfile/readTextFile.h"
#include "builtInFiles.h"
#include "graph/GraphError.h"
#include "graph/NodeTypeCatalog.h"
#include "graph/parseNodeFile.h"
#include "graph/readNodeFolders.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace velloran::app::presetstest {
namespace {

std::vector<std::string> builtInNodeFiles() {
    return filesEndingIn(builtInNodeFolder(), ".vlnode");
}

bool isNodeCategory(const std::string& category) {
    const auto& categories = nodeCategories();
    return std::any_of(categories.begin(), categories.end(),
                       [&](const auto& entry) { return entry.first == category; });
}

TEST(BuiltInNodes, TheProgramInTheBuildTreeFindsTheseFiles) {
    EXPECT_EQ(programsBuiltInFolder("nodes"), builtInNodeFolder());
}

TEST(BuiltInNodes, EachFilePassesTheLibrarysCheck) {
    const std::vector<std::string> files = builtInNodeFiles();
    // The count is fixed, so adding or removing a built-in node file means changing it here. It
    // also keeps the loops below from passing on an empty folder.
    ASSERT_EQ(files.size(), 3u);
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        std::string normalised;
        try {
            normalised = parseNodeFile(readTextFile(path));
        } catch (const GraphError& error) {
            // Records the failure and moves on, so one bad file doesn't hide problems in the
            // others.
            ADD_FAILURE() << error.what();
            continue;
        }
        // The normalised text must be a fixed point: parsing it again changes nothing.
        EXPECT_EQ(parseNodeFile(normalised), normalised);
    }
    for (const LibraryNode& node : readNodeFolders({builtInNodeFolder()})) {
        SCOPED_TRACE(node.path);
        EXPECT_EQ(node.error, "");
        EXPECT_EQ(node.kind, "compound");
        // rfind from position 0 can match only at the start, so this tests for the prefix.
        EXPECT_EQ(node.id.rfind("velloran.", 0), 0u) << node.id;
        EXPECT_TRUE(isNodeCategory(node.category)) << node.category;
        EXPECT_FALSE(node.description.empty());
    }
}

// Each node put between the sample's last node and its output, as a user adds it from the
// library and wires it.
TEST(BuiltInNodes, EachRunsOnTheSampleWithoutAMessage) {
    for (const LibraryNode& node : readNodeFolders({builtInNodeFolder()})) {
        SCOPED_TRACE(node.id);
        const std::unique_ptr<GroomDocument> document = openSample();
        const std::vector<NodeConnection> connections = document->connections();
        // Finds the connection that feeds the output's strands input; its source is the node the
        // new one goes behind.
        const auto last = std::find_if(connections.begin(), connections.end(), [](const auto& c) {
            return c.to == "output" && c.input == "strands";
        });
        // Must stop the test here, because last is dereferenced below.
        ASSERT_NE(last, connections.end());
        ASSERT_EQ(document->addNode("node:" + node.id, 0.0f, 0.0f, nullptr, "library"), "");
        ASSERT_EQ(document->connectNodes(last->from, "", "library", "strands"), "");
        // The output's strands input was fed by last->from until now; this connection has to be
        // accepted on an input already in use.
        ASSERT_EQ(document->connectNodes("library", "", "output", "strands"), "");
        const std::vector<NodeSummary> nodes = document->nodes();
        const auto added = std::find_if(nodes.begin(), nodes.end(),
                                        [](const NodeSummary& n) { return n.name == "library"; });
        ASSERT_NE(added, nodes.end());
        EXPECT_EQ(added->type, "Compound");
        const Evaluated evaluated = evaluateFully(*document);
        EXPECT_EQ(evaluated.messages, "");
        // A node that silently dropped every strand would give no message, so the count is checked
        // too.
        EXPECT_GT(evaluated.strands, 0u);
    }
}

} // namespace
} // namespace velloran::app::presetstest
