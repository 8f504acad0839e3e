/*
 * Tests replacing the folder-based node library with an installed listing function, and the return
 * to the folders once it is removed. They also cover a listing that calls back into the library
 * and readers that run while listings are swapped.
 */
#include "graph/NodeLibrary.h"

#include "LibraryListing.h"
#include "nodeFileFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace velloran {
namespace {

using testkit::entry;
using testkit::LibraryListing;

TEST(NodeLibrary, AnInstalledListingStandsInForTheNodeFolders) {
    const testkit::NodeFolderTree tree;
    const testkit::NodeEnvironment environment(nullptr, tree.path("user").c_str());
    tree.write("user/a.vlnode", testkit::scriptNodeFile("x.folder", "Folder"));
    ASSERT_EQ(nodeLibrary().size(), 1u);
    {
        const LibraryListing listing({entry("a", "{}"), entry("b", "", "broken")});
        const std::vector<LibraryNode> nodes = nodeLibrary();
        ASSERT_EQ(nodes.size(), 2u);
        EXPECT_EQ(nodes[1].error, "broken");
    }
    ASSERT_EQ(nodeLibrary().size(), 1u);
    EXPECT_EQ(nodeLibrary()[0].id, "x.folder");
    // The setter returns what was installed before; an empty function shows that the scoped
    // listing left nothing behind.
    EXPECT_FALSE(setNodeLibraryListing(nullptr));
}

// The outer call runs the listing with calls at 0, which asks the library again; that second run
// sees 1 and returns "inner", then the first appends "outer". Holding a lock across the listing
// call would block here.
TEST(NodeLibrary, AListingMayReadTheLibraryItself) {
    int calls = 0;
    const NodeLibraryListing previous = setNodeLibraryListing([&calls] {
        if (calls++ > 0)
            return std::vector<LibraryNode>{entry("inner", "{}")};
        std::vector<LibraryNode> nodes = nodeLibrary();
        nodes.push_back(entry("outer", "{}"));
        return nodes;
    });
    const std::vector<LibraryNode> nodes = nodeLibrary();
    // Restored before the assertions, since a failing ASSERT returns at once and the listing
    // refers to the local counter.
    setNodeLibraryListing(previous);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].id, "inner");
    EXPECT_EQ(nodes[1].id, "outer");
}

TEST(ConcurrentNodeLibrary, ReadersSeeOneListingOrTheOther) {
    const testkit::NodeFolderTree emptyFolders;
    const testkit::NodeEnvironment environment(nullptr, emptyFolders.path("user").c_str());
    std::atomic<bool> mixed{false};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&mixed] {
            for (int i = 0; i < 200; ++i) {
                const std::vector<LibraryNode> nodes = nodeLibrary();
                // With empty folders a reader may see no nodes or exactly the entry "a", and
                // nothing else.
                if (!nodes.empty() && (nodes.size() != 1 || nodes[0].id != "a"))
                    mixed = true;
            }
        });
    for (int i = 0; i < 50; ++i) {
        const LibraryListing listing({entry("a", "{}")});
        std::this_thread::yield();
    }
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_FALSE(mixed);
    EXPECT_TRUE(nodeLibrary().empty());
}

} // namespace
} // namespace velloran
