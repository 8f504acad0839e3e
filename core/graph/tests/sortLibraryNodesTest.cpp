/*
 * Checks the order of library entries: by label ignoring ASCII case, then by id, then as they were
 * scanned. sortedOrder sorts its own copy and turns the entries into "label|id|path" strings,
 * which the cases compare.
 */
#include "graph/sortLibraryNodes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace velloran {
namespace {

// The path takes no part in the order; it tells apart entries whose label and id are equal.
LibraryNode labelled(std::string label, std::string id, std::string path = {}) {
    LibraryNode node;
    node.label = std::move(label);
    node.id = std::move(id);
    node.path = std::move(path);
    return node;
}

// The sorted entries' labels and paths.
std::vector<std::string> sortedOrder(std::vector<LibraryNode> nodes) {
    sortLibraryNodes(nodes);
    std::vector<std::string> order;
    for (const LibraryNode& node : nodes)
        order.push_back(node.label + "|" + node.id + "|" + node.path);
    return order;
}

TEST(SortLibraryNodes, LabelsIgnoringAsciiCaseThenIdsThenScanOrder) {
    using Order = std::vector<std::string>;
    // Letters are compared in lower case: "_" (0x5F) comes before "a" (0x61), though it would
    // follow "A" (0x41). Digits are plain characters, so "step 10" precedes "step 2". Non-ASCII
    // letters are not folded, so the two accented ones differ by their second byte, 0x89 before
    // 0xA9. The three "same" entries need a stable sort to keep their order.
    const struct {
        std::vector<LibraryNode> nodes;
        Order expected;
    } cases[] = {
        {{labelled("Twist", ""), labelled("bend", ""), labelled("Curl", "")},
         Order{"bend||", "Curl||", "Twist||"}},
        {{labelled("clump", "clump"), labelled("Clump", "Clump")},
         Order{"Clump|Clump|", "clump|clump|"}},
        {{labelled("beta", "x.b"), labelled("Alpha", "x.a"), labelled("alpha", "x.c")},
         Order{"Alpha|x.a|", "alpha|x.c|", "beta|x.b|"}},
        {{labelled("step 2", ""), labelled("step 10", ""), labelled("step", "")},
         Order{"step||", "step 10||", "step 2||"}},
        {{labelled("a", ""), labelled("{x", ""), labelled("_x", "")}, Order{"_x||", "a||", "{x||"}},
        {{labelled("\xC3\x89t\xC3\xA9", ""), labelled("~", ""), labelled("z", "")},
         Order{"z||", "~||", "\xC3\x89t\xC3\xA9||"}},
        {{labelled("\xC3\xA9", ""), labelled("\xC3\x89", "")}, Order{"\xC3\x89||", "\xC3\xA9||"}},
        {{labelled("Same", "", "1"), labelled("same", "", "2"), labelled("SAME", "", "3")},
         Order{"Same||1", "same||2", "SAME||3"}},
        {{}, Order{}},
        {{labelled("one", "o.ne")}, Order{"one|o.ne|"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sortedOrder(c.nodes), c.expected);
}

TEST(SortLibraryNodes, IdsCompareAsUnsignedBytes) {
    // As a signed char, 0xC3 would be negative and sort before "a".
    EXPECT_TRUE(libraryNodeLess(labelled("x", "a"), labelled("x", "\xC3\xA9")));
    EXPECT_FALSE(libraryNodeLess(labelled("x", "\xC3\xA9"), labelled("x", "a")));
    // Labels differing only in case with equal ids are equivalent, so neither is less, as a sort's
    // comparison requires.
    EXPECT_FALSE(libraryNodeLess(labelled("x", "a"), labelled("X", "a")));
}

} // namespace
} // namespace velloran
