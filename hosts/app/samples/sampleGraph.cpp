#include "sampleGraph.h"

#include "graph/GraphJson.h"
#include "graph/defaultGraphText.h"

#include <nlohmann/json.hpp>

namespace velloran::app {

std::string sampleGraph(double density) {
    GraphJson graph = parseGraphJson(defaultGraphText());
    graph.addNode("Clump", "clump");
    graph.addNode("Curl", "curl");
    graph.addNode("Cards", "cards");
    graph.connectNodes("interpolate", "clump", "strands");
    graph.connectNodes("clump", "curl", "strands");
    graph.connectNodes("curl", "length", "strands");
    graph.connectNodes("resample", "cards", "strands");
    graph.connectNodes("cards", "output", "strands");
    graph.tidyLayout();

    graph.findNode("scatter")["params"]["density"] = density;
    nlohmann::json& color = graph.findNode("color")["params"];
    color["melanin"] = 0.6;
    color["redness"] = 0.35;
    return graph.text();
}

} // namespace velloran::app
