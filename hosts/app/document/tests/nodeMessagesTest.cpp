/*
 * Checks how nodeMessages turns a list of problem texts into pairs of node name and message, in
 * the order of the input.
 */
#include "app/document/nodeMessages.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(nodeMessages, KeepsTheFirstProblemOfEachNamedNode) {
    // Text may precede the quoted name, as with 'noise'. A text without a node or without the
    // closing quote is dropped, while an empty message after the colon still makes a pair.
    EXPECT_EQ(nodeMessages({"node 'clump': needs guides", "node 'clump': second problem",
                            "the scalp has no UVs", "evaluating node 'noise': NaN at 3",
                            "node 'open-ended", "node 'a': "}),
              (Pairs{{"clump", "needs guides"}, {"noise", "NaN at 3"}, {"a", ""}}));
    EXPECT_TRUE(nodeMessages({}).empty());
}

} // namespace
} // namespace velloran::app
