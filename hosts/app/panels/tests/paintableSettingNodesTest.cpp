/*
 * Checks which node name is found for each paintable setting: the first node of the matching type
 * counts, so W1 is taken and W2 ignored, and a setting without a usable node gets an empty text.
 */
#include "app/panels/paintableSettingNodes.h"

#include "brush/paintableMaps.h"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>

namespace velloran::app {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;

TEST(paintableSettingNodes, TakesTheFirstNodeOfEachTypeWithATextName) {
    // The expected lists below have seven entries, so a table of another size stops the test here.
    ASSERT_EQ(paintableMaps().size(), 7u);
    const json graph = {{"nodes",
                         {{{"name", 4}, {"type", "Scatter"}},
                          {{"name", "Scatter2"}, {"type", "Scatter"}},
                          {{"name", "W1"}, {"type", "Width"}},
                          {{"name", "W2"}, {"type", "Width"}},
                          {{"type", "Curl"}},
                          {{"name", "F1"}, {"type", "Flyaway"}}}}};
    // The first Scatter's name is no text: it counts as none, the later one is not taken.
    EXPECT_THAT(paintableSettingNodes(graph), ElementsAre("", "W1", "", "", "", "", "F1"));
}

TEST(paintableSettingNodes, AGraphWithoutNodesHasNone) {
    // Missing nodes, nodes that are a text and a graph that is an array are all accepted without
    // an exception.
    for (const json& graph : {json::object(), json{{"nodes", "many"}}, json::array()})
        EXPECT_THAT(paintableSettingNodes(graph), ElementsAre("", "", "", "", "", "", ""));
}

} // namespace
} // namespace velloran::app
