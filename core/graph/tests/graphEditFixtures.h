#pragma once

#include "GraphTestOperators.h"
#include "graph/GraphJson.h"

#include <gtest/gtest.h>

#include <string>

// Helpers of the graph-editing tests.
namespace velloran::edittest {

// The message an edit of the graph throws; a refusal must leave the graph's text as it was.
template <class Edit>
std::string refusal(GraphJson& graph, Edit&& edit) {
    const std::string before = graph.text();
    std::string message = graphtest::thrownMessage([&] { edit(graph); });
    EXPECT_FALSE(message.empty()) << "the edit did not fail";
    EXPECT_EQ(graph.text(), before) << "a refusal changed the graph: " << message;
    return message;
}

} // namespace velloran::edittest
