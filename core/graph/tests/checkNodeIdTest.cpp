/*
 * Checks the exact message checkNodeId gives for each broken rule, and the empty string it gives
 * for a valid id.
 */
#include "graph/checkNodeId.h"

#include <gtest/gtest.h>

#include <string>

namespace velloran {
namespace {

// Parts are judged from left to right: "A..b" fails on the capital in its first part, while "a..B"
// fails on the empty part before B is reached. The number of parts comes last, so "ab" gets that
// far.
TEST(CheckNodeId, NamesTheFirstBrokenRule) {
    const auto emptyPart = [](const std::string& id) {
        return "the id '" + id + "' has an empty part between dots";
    };
    const auto badCharacter = [](const std::string& id) {
        return "the id '" + id + "' may hold only a-z, 0-9, _ and - between dots";
    };
    const struct {
        std::string id;
        std::string message;
    } cases[] = {
        {"yourname.soft_frizz", ""},
        {"a-1.b_2.c", ""},
        {"", "a node needs an id (like \"yourname.soft_frizz\")"},
        {".ab", emptyPart(".ab")},
        {"ab.", emptyPart("ab.")},
        {"a..b", emptyPart("a..b")},
        {"My.x", badCharacter("My.x")},
        {"a b.c", badCharacter("a b.c")},
        {"A..b", badCharacter("A..b")},
        {"a..B", emptyPart("a..B")},
        {"ab", "the id 'ab' needs two parts or more joined by dots (like \"yourname.soft_frizz\")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkNodeId(c.id), c.message) << c.id;
}

} // namespace
} // namespace velloran
