/*
 * Tests how the node library is cached between reads of the node folders. A listing is served for
 * one second of the clock, then the folders' signature decides whether files are read again; a new
 * folder list or an explicit invalidation skips that wait. Temporary folders, an environment
 * naming them and a hand-driven clock make each step repeatable. Most tests invalidate first,
 * because the cache outlives a single test.
 */
#include "graph/NodeLibraryCache.h"

#include "graph/libraryReference.h"
#include "graph/readGraphJson.h"
#include "nodeFileFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace velloran {
namespace {

using testkit::ManualClock;
using testkit::NodeEnvironment;
using testkit::NodeFolderTree;
using testkit::scriptNodeFile;

// The manual clock counts in nanoseconds.
constexpr std::int64_t kSecond = 1'000'000'000;

// The placeholder keeps an empty library apart from a node whose label is empty.
std::string firstLabel() {
    const std::vector<LibraryNode> nodes = nodeLibrary();
    return nodes.empty() ? std::string("(none)") : nodes.front().label;
}

TEST(NodeLibraryCache, ServesTheListingForOneSecondThenRereadsChangedFolders) {
    const NodeFolderTree tree;
    const NodeEnvironment environment(nullptr, tree.path("user").c_str());
    const ManualClock clock;
    const std::string file = tree.write("user/a.vlnode", scriptNodeFile("x.a", "One"));
    invalidateNodeLibrary();
    EXPECT_EQ(firstLabel(), "One");

    // "Second" is longer than "One", so the file's size changes even if its write time does not
    // visibly move.
    tree.write("user/a.vlnode", scriptNodeFile("x.a", "Second"));
    // One nanosecond short of the window; the next step lands exactly on its end, where the
    // folders are looked at again.
    clock.advance(kSecond - 1);
    EXPECT_EQ(firstLabel(), "One") << "inside the window the disk is not looked at";
    clock.advance(1);
    EXPECT_EQ(firstLabel(), "Second") << "at one second the changed file is read again";

    // Same size and time: the signature cannot tell, so the folder is not read again.
    const auto written = std::filesystem::last_write_time(file);
    // "Hidden" has six letters like "Second", so with the write time put back both size and time
    // match the earlier file.
    tree.write("user/a.vlnode", scriptNodeFile("x.a", "Hidden"));
    std::filesystem::last_write_time(file, written);
    clock.advance(5 * kSecond);
    EXPECT_EQ(firstLabel(), "Second");
    // Invalidation drops the listing itself, so the files are read whatever their signature says.
    invalidateNodeLibrary();
    EXPECT_EQ(firstLabel(), "Hidden");
}

TEST(NodeLibraryCache, AnotherFolderListIsReadAtOnce) {
    const NodeFolderTree tree;
    const ManualClock clock;
    tree.write("one/a.vlnode", scriptNodeFile("x.a", "One"));
    tree.write("two/a.vlnode", scriptNodeFile("x.a", "Two"));
    {
        const NodeEnvironment environment(nullptr, tree.path("one").c_str());
        invalidateNodeLibrary();
        EXPECT_EQ(firstLabel(), "One");
    }
    // The clock has not moved since the last listing, so the changed folder list alone must bring
    // the new label.
    const NodeEnvironment environment(nullptr, tree.path("two").c_str());
    EXPECT_EQ(firstLabel(), "Two");
    setNodeLibraryDocumentFolder(tree.path("one"));
    EXPECT_EQ(nodeLibrary().size(), 1u) << "x.a of the document folder is dropped";
}

TEST(NodeLibraryCache, ACompoundNamingAnotherLibraryNodeListsWithoutWaiting) {
    const NodeFolderTree tree;
    const NodeEnvironment environment(nullptr, tree.path("user").c_str());
    // The outer node's graph uses x.inner, which is looked up while the listing holding both is
    // still being built. A lookup that waited for that listing to finish would never return.
    tree.write("user/inner.vlnode", scriptNodeFile("x.inner", "Inner"));
    tree.write(
        "user/outer.vlnode",
        R"({"vlnode":1,"id":"x.outer","version":1,"label":"Outer","inputs":[{"name":"strands"}],
                   "graph":{"nodes":[{"name":"in","type":"Input"},{"name":"lib","type":"node:x.inner"}],
                            "connections":[{"from":"in","to":"lib","input":"strands"}],"output":"lib"}})");
    invalidateNodeLibrary();
    const std::vector<LibraryNode> nodes = nodeLibrary();
    ASSERT_EQ(nodes.size(), 2u);
    // Joining labels and errors checks three things at once: the order, the labels and that both
    // errors are empty.
    EXPECT_EQ(nodes[0].label + nodes[0].error + nodes[1].label + nodes[1].error, "InnerOuter");
    EXPECT_TRUE(findLibraryNode("x.outer"));

    const GraphDocument graph = parseGraphDocument(
        R"({"nodes":[{"name":"s","type":"node:x.inner"},{"name":"c","type":"node:x.outer"},)"
        R"({"name":"g","type":"node:x.ghost"}],"output":"s"})");
    const auto typeOf = [&](const char* name) {
        return graph.graph.nodeOperatorConst(graph.nodeId(name)).typeName();
    };
    // An id that the library lacks, x.ghost, still parses and becomes a Compound node, so a graph
    // can be read without its library nodes.
    EXPECT_EQ(typeOf("s") + " " + typeOf("c") + " " + typeOf("g"), "Script Compound Compound");
}

TEST(ConcurrentNodeLibraryCache, ReadersShareOneListingWhileItIsRebuilt) {
    const NodeFolderTree tree;
    const NodeEnvironment environment(nullptr, tree.path("user").c_str());
    for (const char* name : {"a", "b", "c"})
        tree.write(std::string("user/") + name + ".vlnode",
                   scriptNodeFile(std::string("x.") + name, name));
    // Readers record a bad listing in this flag, and the test asserts on it once they are done.
    std::atomic<bool> wrong{false};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&wrong] {
            for (int i = 0; i < 20; ++i) {
                const std::vector<LibraryNode> nodes = nodeLibrary();
                // A listing seen halfway through a rebuild would be short, out of order or carry
                // an error.
                if (nodes.size() != 3 || nodes[2].id != "x.c" || !nodes[2].error.empty())
                    wrong = true;
            }
        });
    for (int i = 0; i < 20; ++i)
        invalidateNodeLibrary();
    // The readers must end before the environment and the folders they read are torn down.
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_FALSE(wrong);
}

} // namespace
} // namespace velloran
