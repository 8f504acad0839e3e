#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace velloran {

// The description of one node instance: its type's operator description with the node's own
// version and whether it is outdated, the ports its params and definition give (Input, Value,
// Expression, Compound and Script nodes), a Compound's exposed and a Script's declared params,
// the library block of a library node, and one input per parameter it takes from a
// connection. Throws GraphError "unknown operator type '<type>'" and the JSON library's errors;
// errors building a Value, Expression or Script operator pass through.
nlohmann::json describeNode(const nlohmann::json& node);

// The node's "version" when it is a whole number, else the description's (1 when absent).
int64_t nodeVersion(const nlohmann::json& node, const nlohmann::json& description);

// The node's params' "definition" as an object (a text is parsed); an empty object when there
// is none. The JSON library's type error when "params" is present but not an object.
nlohmann::json nodeDefinition(const nlohmann::json& node);

// The port type name a Compound definition's inner output node gives, following nested
// Compounds below depth 16 and a generic ("Curves") output back to what feeds its first Curves
// input; "Strands" when the output names no inner node. Throws GraphError for an inner node of
// no known type.
std::string compoundOutputType(const nlohmann::json& definition, int depth);

// describeNode of a free-standing node given as JSON text, as compact text. Throws GraphError
// "a node is a JSON object" for text that is not a JSON object.
std::string parseNodeJson(const std::string& text);

} // namespace velloran
