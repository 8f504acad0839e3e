/*
 * Checks sameJson against a table of value pairs, each with the expected answer. Every pair is
 * compared in both directions, and the written texts are compared as well, so the table itself is
 * held to the rule that two values are the same exactly when their dumps are.
 */
#include "app/document/detail/sameJson.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace velloran::app::detail {
namespace {

using nlohmann::json;

struct SameJsonCase {
    std::string label;
    json a;
    json b;
    bool same;
};

// The memo this keys once compared the texts, so it answers as they do.
TEST(SameJson, AnswersAsTheWrittenTextsCompare) {
    const json graph = json::parse(R"({"nodes":[{"name":"clump","params":{"width":0.5}}],
                                       "output":"clump"})");
    json renamed = graph;
    renamed["nodes"][0]["name"] = "bunch";
    json widened = graph;
    widened["nodes"][0]["params"]["width"] = 0.75;
    json extra = graph;
    extra["nodes"][0]["params"]["count"] = 3;
    // The value stays and only its key changes. Both "output" and "outputs" sort after "nodes", so
    // a comparison of the values in order, without their keys, would wrongly find these equal.
    json moved = graph;
    moved["outputs"] = moved["output"];
    moved.erase("output");
    // Several rows are pairs where the library's own == differs from the texts: it calls 1 and 1.0
    // equal, as it does 0.0 and -0.0, and it converts the largest unsigned integer to -1 before
    // comparing. Their dumps differ, so the answer must be false. Signed and unsigned 1 are both
    // written as "1" and so count as the same.
    const std::vector<SameJsonCase> cases = {
        {"a copy", graph, json(graph), true},
        {"a renamed node", graph, renamed, false},
        {"a changed number deep inside", graph, widened, false},
        {"an extra member", graph, extra, false},
        {"a member under another key", graph, moved, false},
        {"arrays in another order", json::array({1, 2}), json::array({2, 1}), false},
        {"a longer array", json::array({1, 2}), json::array({1, 2, 3}), false},
        {"an integer and a real", json(1), json(1.0), false},
        {"a signed and an unsigned integer", json(1), json(1u), true},
        {"the largest unsigned integer and minus one", json(std::numeric_limits<uint64_t>::max()),
         json(-1), false},
        {"zero and minus zero", json(0.0), json(-0.0), false},
        {"a number and its text", json(1), json("1"), false},
        {"null and an empty object", json(), json::object(), false},
        {"an empty array and an empty object", json::array(), json::object(), false},
        {"true and 1", json(true), json(1), false},
        {"texts that differ", json("fuzz"), json("fuzzy"), false},
    };
    for (const SameJsonCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(sameJson(c.a, c.b), c.same);
        EXPECT_EQ(sameJson(c.b, c.a), c.same);
        // Guards the table: a row whose expected answer disagrees with the dumps fails here,
        // whatever sameJson returns.
        EXPECT_EQ(c.a.dump() == c.b.dump(), c.same);
    }
}

} // namespace
} // namespace velloran::app::detail
