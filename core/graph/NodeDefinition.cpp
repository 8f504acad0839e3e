/*
 * Turns a node's definition text into ports, exposed parameters and inner graph text. Each reader
 * parses the text afresh through parseDefinitionObject, so they can be called in any order and
 * share no state. Members are checked for their JSON kind before they are converted, so a wrong
 * kind surfaces as a GraphError rather than as the JSON library's own exception.
 */
#include "graph/NodeDefinition.h"

#include "graph/GraphError.h"

#include <nlohmann/json.hpp>

namespace velloran {

namespace {

using nlohmann::json;

const char* const kInputShape = "a compound input needs a \"name\" (text), and may give a "
                                "\"type\" (text) and \"optional\" (true or false)";

// Absent, or of that JSON kind.
bool optionalMemberIs(const json& object, const char* key, json::value_t kind) {
    // An explicit null is not absence: "type": null has the kind null and is refused.
    const auto member = object.find(key);
    return member == object.end() || member->type() == kind;
}

// The order of the tests matters: on a const object, operator[] requires the key to exist, so
// contains must come first.
bool wellShapedInput(const json& input) {
    return input.is_object() && input.contains("name") && input["name"].is_string() &&
           optionalMemberIs(input, "type", json::value_t::string) &&
           optionalMemberIs(input, "optional", json::value_t::boolean) &&
           optionalMemberIs(input, "valueKind", json::value_t::string);
}

Port readInput(const json& input) {
    if (!wellShapedInput(input))
        throw GraphError(kInputShape);
    Port port;
    port.name = input["name"].get<std::string>();
    const std::string type = input.value("type", std::string("Strands"));
    // The error is thrown anew so that the message names both the port and the type text.
    try {
        port.type = portTypeFromName(type);
    } catch (const GraphError&) {
        throw GraphError("compound input '" + port.name + "' has unknown type '" + type + "'");
    }
    port.optional = input.value("optional", false);
    if (const auto kind = input.find("valueKind"); kind != input.end())
        port.valueKind = valueKindFromName(kind->get<std::string>());
    return port;
}

} // namespace

json parseDefinitionObject(const std::string& text) {
    // With exceptions turned off, a syntax error gives a discarded value, which is not an object,
    // so the one test below covers bad JSON and wrong kinds alike.
    json definition = json::parse(text, nullptr, false);
    if (!definition.is_object())
        throw GraphError("the definition is not a JSON object");
    return definition;
}

std::vector<Port> readDefinitionInputs(const std::string& text) {
    const json definition = parseDefinitionObject(text);
    const auto inputs = definition.find("inputs");
    if (inputs == definition.end())
        return {};
    if (!inputs->is_array())
        throw GraphError("the definition's inputs are not a list");
    std::vector<Port> ports;
    ports.reserve(inputs->size());
    for (const json& input : *inputs)
        ports.push_back(readInput(input));
    return ports;
}

std::map<std::string, std::string> readExposedParams(const std::string& text) {
    const json definition = parseDefinitionObject(text);
    const auto expose = definition.find("expose");
    if (expose == definition.end())
        return {};
    if (!expose->is_object())
        throw GraphError("the definition's expose is not an object of name: \"node.param\"");
    std::map<std::string, std::string> exposed;
    for (const auto& member : expose->items()) {
        // Only the JSON kind is checked here; the text is not split at its dot.
        if (!member.value().is_string())
            throw GraphError("exposed param '" + member.key() + "' must name node.param");
        exposed.emplace(member.key(), member.value().get<std::string>());
    }
    return exposed;
}

std::string definitionGraph(const std::string& text) {
    const json definition = parseDefinitionObject(text);
    const auto graph = definition.find("graph");
    if (graph == definition.end() || !graph->is_object())
        throw GraphError("the definition has no graph");
    // Without an indent argument dump writes a single line, and the object keeps its keys sorted,
    // so {"b": 1, "a": 2} comes out as {"a":2,"b":1}.
    return graph->dump();
}

} // namespace velloran
