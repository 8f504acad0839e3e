#include "graph/upstreamNodes.h"

#include "GraphTestOperators.h"
#include "graph/GraphJson.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace velloran {
namespace {

using graphtest::thrownMessage;
using nlohmann::json;
using NameSet = std::set<std::string>;

json graphOf(const char* connections) {
    return json::parse(std::string(R"({"connections": )") + connections + "}");
}

TEST(UpstreamNodes, WalksEveryChainBackwards) {
    struct Case {
        const char* connections;
        const char* node;
        NameSet expected;
    };
    const char* const chain =
        R"([{"from": "a", "to": "b"}, {"from": "b", "to": "c"}, {"from": "x", "to": "y"}])";
    const Case cases[] = {
        {chain, "c", {"a", "b"}},
        {chain, "a", {}},
        {chain, "nobody", {}},
        {R"([{"from": "a", "to": "b"}, {"from": "b", "to": "a"}])", "a", {"a", "b"}},
        {R"([{"from": "a", "to": "b"}, {"from": "a", "to": "b", "input": "more"}])", "b", {"a"}},
        {R"([{"from": "", "to": "b"}, {"to": "b"}])", "b", {""}},
        // Branches that meet again: d is reached through both b and c.
        {R"([{"from": "b", "to": "a"}, {"from": "c", "to": "a"}, {"from": "d", "to": "b"},
            {"from": "d", "to": "c"}, {"from": "e", "to": "d"}])",
         "a",
         {"b", "c", "d", "e"}},
        {"{}", "a", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(upstreamNodes(graphOf(c.connections), c.node), c.expected) << c.connections;
    EXPECT_EQ(upstreamNodes(json::object(), "a"), NameSet{});
}

TEST(UpstreamNodes, AConnectionThatIsNotAnObjectIsTheLibrarysError) {
    EXPECT_EQ(
        thrownMessage([] { upstreamNodes(graphOf(R"([{"from": "a", "to": "b"}, 3])"), "b"); }),
        "[json.exception.type_error.306] cannot use value() with number");
}

TEST(UpstreamNodes, NodeSourcesNeedTheNode) {
    GraphJson graph = parseGraphJson(R"({"nodes": [{"name": "a"}, {"name": "b"}, {"name": "c"}],
        "connections": [{"from": "b", "to": "c"}, {"from": "a", "to": "b"}]})");
    EXPECT_EQ(graph.nodeSources("c"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(graph.nodeSources("a").empty());
    EXPECT_EQ(thrownMessage([&] { graph.nodeSources("z"); }), "no node named 'z'");
}

} // namespace
} // namespace velloran
