/*
 * Builds the starting graph as a JSON value and hands out its text: a list of named nodes, a list
 * of connections and the node that gives the result. Connections refer to nodes by name, so a
 * renamed node needs the same change in its connections.
 */
#include "graph/defaultGraphText.h"

#include <nlohmann/json.hpp>

namespace velloran {

namespace {

using nlohmann::json;

json defaultGraph() {
    json nodes = json::array();
    const auto node = [&](const char* name, const char* type) {
        nodes.push_back(json{{"name", name}, {"type", type}});
    };
    node("scalp", "Scalp");
    node("guides", "Guides");
    node("scatter", "Scatter");
    node("interpolate", "Interpolate");
    node("length", "Length");
    // back() is the length node just appended, so this line must directly follow it; the other
    // nodes are stored without params.
    nodes.back()["params"] = json{{"fraction", 1.0}, {"trimMin", 0.0}, {"trimMax", 0.2}};
    node("noise", "Noise");
    node("color", "HairColor");
    node("width", "Width");
    node("resample", "Resample");
    node("output", "Output");

    json connections = json::array();
    const auto connect = [&](const char* from, const char* to, const char* input) {
        connections.push_back(json{{"from", from}, {"to", to}, {"input", input}});
    };
    connect("scalp", "scatter", "scalp");
    connect("scatter", "interpolate", "strands");
    connect("guides", "interpolate", "guides");
    connect("scalp", "interpolate", "scalp");
    connect("interpolate", "length", "strands");
    connect("length", "noise", "strands");
    connect("noise", "color", "strands");
    connect("color", "width", "strands");
    connect("width", "resample", "strands");
    connect("resample", "output", "strands");

    // The final entry is the name of the output node added above, so the two must stay equal.
    return json{{"version", 1},
                {"nodes", std::move(nodes)},
                {"connections", std::move(connections)},
                {"output", "output"}};
}

} // namespace

const std::string& defaultGraphText() {
    static const std::string text = defaultGraph().dump();
    return text;
}

} // namespace velloran
