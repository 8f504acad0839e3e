/*
 * Pins down the graph that defaultGraphText supplies: its nodes, the params of the length node and
 * its connections, each in stored order. A second test calls the function from four threads at
 * once and expects equal texts.
 */
#include "graph/defaultGraphText.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace velloran {
namespace {

using nlohmann::json;

TEST(DefaultGraphText, ChainsTheTenNodesFromScalpToOutput) {
    const json graph = json::parse(defaultGraphText());
    EXPECT_EQ(graph.at("version"), 1);
    EXPECT_EQ(graph.at("output"), "output");
    // Flattened to name:type strings, so a mismatch prints as a readable list.
    std::vector<std::string> nodes;
    for (const json& node : graph.at("nodes"))
        nodes.push_back(node.at("name").get<std::string>() + ":" +
                        node.at("type").get<std::string>());
    EXPECT_EQ(nodes, (std::vector<std::string>{"scalp:Scalp", "guides:Guides", "scatter:Scatter",
                                               "interpolate:Interpolate", "length:Length",
                                               "noise:Noise", "color:HairColor", "width:Width",
                                               "resample:Resample", "output:Output"}));
    // Compared as text, which also fixes the numbers as floating point: 1.0 would print as 1 if it
    // were an integer.
    EXPECT_EQ(graph.at("nodes").at(4).at("params").dump(),
              R"({"fraction":1.0,"trimMax":0.2,"trimMin":0.0})");
    std::vector<std::string> connections;
    for (const json& connection : graph.at("connections")) {
        // Without an output member a connection uses the first output of its source.
        EXPECT_FALSE(connection.contains("output"));
        connections.push_back(connection.at("from").get<std::string>() + ">" +
                              connection.at("to").get<std::string>() + "." +
                              connection.at("input").get<std::string>());
    }
    // The chain is not a plain line: scalp feeds both scatter and interpolate, which also takes
    // the guides.
    EXPECT_EQ(connections,
              (std::vector<std::string>{"scalp>scatter.scalp", "scatter>interpolate.strands",
                                        "guides>interpolate.guides", "scalp>interpolate.scalp",
                                        "interpolate>length.strands", "length>noise.strands",
                                        "noise>color.strands", "color>width.strands",
                                        "width>resample.strands", "resample>output.strands"}));
}

TEST(ConcurrentDefaultGraphText, EveryThreadGetsTheSameText) {
    // Sized before any thread starts, so the elements stay where they are and each thread writes
    // its own without a lock.
    std::vector<std::string> seen(4);
    std::vector<std::thread> threads;
    // i is captured by value because the loop goes on changing it while the threads run.
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = defaultGraphText(); });
    // Joining comes before the comparison: until then a thread may still be writing its text.
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& text : seen)
        EXPECT_EQ(text, defaultGraphText());
    // Equal texts could all be empty, which the loop above would not notice.
    EXPECT_FALSE(seen[0].empty());
}

} // namespace
} // namespace velloran
