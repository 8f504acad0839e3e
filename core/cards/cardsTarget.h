#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace velloran {

// Whether feathers (a Propagate, or a Compound holding one up to 16 levels down) and other
// strands feed a node, walking its Strands and Curves inputs upstream; each node once.
struct CardsSources {
    bool feathers = false;
    bool hair = false;
};

// What a Cards node cards: "hair", "feathers" or "both", from its "featherMode" (its type's
// default when unset), else from its sources. Throws std::invalid_argument "the graph is not a
// JSON object" or "the graph has no node '<name>'".
std::string cardsTarget(const std::string& graphText, const std::string& node);

CardsSources cardsSources(const nlohmann::json& graph, const std::string& node);

// cardsSources after parsing the graph and checking the node exists (same errors).
CardsSources cardsSourcesOfGraph(const std::string& graphText, const std::string& node);

// The graph text as JSON; null (never an exception) for text that is not JSON.
nlohmann::json parseGraphObject(const std::string& text);

// The first node object of that "name", or null.
const nlohmann::json* findGraphNode(const nlohmann::json& graph, const std::string& name);

// The port type name of a node's input: from a Compound's definition or the registered
// operator; "" when there is no such input or the type is unknown.
std::string inputPortType(const nlohmann::json& node, const std::string& input);

// Whether a Compound definition's graph holds a Propagate, nested Compounds searched while
// depth <= 15.
bool definitionHasPropagate(const nlohmann::json& definition, int depth);

} // namespace velloran
