#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace velloran {

// The graph JSON as an object; the empty text and "{}" read the default graph instead. Throws
// std::runtime_error "the graph is not valid JSON" for a text that is no JSON object.
nlohmann::json graphJsonObject(const std::string& text);

// The first object of the graph's "nodes" whose text member `key` equals `value` (a missing
// member counts as the empty text); null when none or when "nodes" is no array.
const nlohmann::json* findNode(const nlohmann::json& graph, const std::string& key,
                               const std::string& value);
nlohmann::json* findNode(nlohmann::json& graph, const std::string& key, const std::string& value);

// The node of that "name". Throws std::runtime_error "the graph has no node named <name>".
const nlohmann::json& nodeNamed(const nlohmann::json& graph, const std::string& name);
nlohmann::json& nodeNamed(nlohmann::json& graph, const std::string& name);

// The "name" of the first node of that "type", empty when none. Throws as graphJsonObject.
std::string graphNodeOfType(const std::string& graphText, const std::string& type);

namespace detail {
// The member's text: empty when the value is no object, the member is missing or no string.
std::string textMemberOrEmpty(const nlohmann::json& object, const char* key);
// Whether the member's text is `value`, a missing member counting as the empty text and a
// member that is no string matching nothing.
bool hasTextMember(const nlohmann::json& object, const char* key, const std::string& value);
} // namespace detail

} // namespace velloran
