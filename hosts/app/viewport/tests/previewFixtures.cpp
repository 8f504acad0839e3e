/*
 * Builds a groom document around a node graph written as JSON, and evaluates it before the caller
 * gets it. Nodes and links are gathered in two arrays, and a link refers to its nodes by name, so
 * the names in both must match. The graph takes the place of the brush document's own, so the
 * evaluation has to come after the replacement.
 */
#include "previewFixtures.h"

#include "session/GroomSession.h"

#include <nlohmann/json.hpp>

namespace velloran::app::previewtest {

std::unique_ptr<GroomDocument> previewDocument(const brushsessiontest::ScratchFolder& folder,
                                               double density, int points, double keep) {
    std::unique_ptr<GroomDocument> document = brushsessiontest::brushDocument(folder);
    using nlohmann::json;
    json nodes = json::array();
    const auto node = [&](const char* name, const char* type, json params) {
        nodes.push_back({{"name", name}, {"type", type}, {"params", std::move(params)}});
    };
    node("scalp", "Scalp", json::object());
    node("scatter", "Scatter", {{"density", density}});
    // Segments lie between points: the default 8 points make 7 segments.
    node("resample", "Resample", {{"segments", points - 1}});
    node("guides", "Guides", json::object());
    node("interpolate", "Interpolate", json::object());
    node("length", "Length", {{"keep", keep}});
    node("noise", "Noise", {{"amplitude", 0.0}});
    node("output", "Output", json::object());
    json links = json::array();
    const auto link = [&](const char* from, const char* to, const char* input) {
        links.push_back({{"from", from}, {"to", to}, {"input", input}});
    };
    link("scalp", "scatter", "scalp");
    link("scatter", "resample", "strands");
    link("resample", "interpolate", "strands");
    link("guides", "interpolate", "guides");
    link("scalp", "interpolate", "scalp");
    link("interpolate", "length", "strands");
    link("length", "noise", "strands");
    link("noise", "output", "strands");
    const json graph = {
        {"version", 1}, {"nodes", nodes}, {"connections", links}, {"output", "output"}};
    // ASSERT macros need a function returning void, so a refused graph is recorded as a failure
    // and the evaluation still runs.
    const std::string refused = document->replaceGraph(graph.dump());
    EXPECT_EQ(refused, "");
    document->session().evaluateAt(1.0f, 0.0, false);
    return document;
}

} // namespace velloran::app::previewtest
