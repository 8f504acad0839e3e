/*
 * Builds the sample's graph as text by editing a parsed copy of the default graph: it adds nodes,
 * connects them, lays the result out and then overwrites parameters. The ids used but not added
 * here, such as scatter, interpolate and length, must exist in the default graph, so renaming one
 * there breaks this code.
 */
#include "sampleGraph.h"

#include "sampleHeadObj.h"

#include "graph/GraphJson.h"
#include "graph/defaultGraphText.h"

#include <nlohmann/json.hpp>

#include <string>

namespace velloran::app {

std::string sampleGraph(double density) {
    GraphJson graph = parseGraphJson(defaultGraphText());
    graph.addNode("Part", "part");
    graph.addNode("Clump", "clump");
    graph.addNode("Curl", "curl");
    graph.addNode("Cards", "cards");
    graph.connectNodes("interpolate", "part", "strands");
    graph.connectNodes("part", "clump", "strands");
    graph.connectNodes("clump", "curl", "strands");
    graph.connectNodes("curl", "length", "strands");
    graph.connectNodes("resample", "cards", "strands");
    graph.connectNodes("cards", "output", "strands");
    // Runs once all the nodes and links are in place, so the layout covers the new ones too.
    graph.tidyLayout();

    // Hair only inside the hairline, which the head's map draws as a circle. A map's limits are
    // floats: the file holds the value the program saves back.
    graph.findNode("scatter")["params"]["density"] = {
        {"expression",
         "step(hypot(u - 0.5, v - 0.5), " + std::to_string(sampleHairlineUvRadius) + ")"},
        {"component", "r"},
        {"min", 0.0},
        {"max", double(float(density))}};
    // Held by reference, here and below, so the assignments change the graph itself and show up in
    // the returned text.
    nlohmann::json& clump = graph.findNode("clump")["params"];
    clump["count"] = 420;
    clump["strength"] = 0.75;
    nlohmann::json& curl = graph.findNode("curl")["params"];
    curl["coherence"] = "clump";
    curl["radius"] = 0.6;
    curl["frequency"] = 0.17;
    curl["profile"] = {{0.0, 0.0}, {0.375, 0.5}, {1.0, 1.0}};
    nlohmann::json& length = graph.findNode("length")["params"];
    length["trimMax"] = 0.3;
    nlohmann::json& noise = graph.findNode("noise")["params"];
    noise["amplitude"] = 0.35;
    noise["frequency"] = 1.5;
    graph.findNode("resample")["params"]["segments"] = 20;
    graph.findNode("width")["params"]["width"] = 0.025;
    nlohmann::json& color = graph.findNode("color")["params"];
    color["melanin"] = 0.65;
    color["redness"] = 0.4;
    color["melaninRandom"] = 0.12;
    return graph.text();
}

} // namespace velloran::app
