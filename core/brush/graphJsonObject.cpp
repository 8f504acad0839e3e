/*
 * Turns a graph's text into a JSON object and finds nodes in it by a linear search over one text
 * member. The lookups by name and by type both go through the const findNode, which leaves the
 * comparison to hasTextMember. The pointers and references handed out point into the caller's
 * json, so they hold only while that object and its node array stay as they are.
 */
#include "brush/graphJsonObject.h"

#include "graph/defaultGraphText.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <utility>

namespace velloran {

using nlohmann::json;

std::string detail::textMemberOrEmpty(const json& object, const char* key) {
    if (!object.is_object())
        return {};
    const auto member = object.find(key);
    return member != object.end() && member->is_string() ? member->get<std::string>()
                                                         : std::string();
}

bool detail::hasTextMember(const json& object, const char* key, const std::string& value) {
    if (!object.is_object())
        return false;
    const auto member = object.find(key);
    if (member == object.end())
        return value.empty();
    return member->is_string() && member->get_ref<const std::string&>() == value;
}

json graphJsonObject(const std::string& text) {
    // The false turns parse exceptions off: malformed text gives a discarded value, which is no
    // object, so the one check below catches both bad syntax and valid JSON such as "[]".
    json graph =
        json::parse(text.empty() || text == "{}" ? defaultGraphText() : text, nullptr, false);
    if (!graph.is_object())
        throw std::runtime_error("the graph is not valid JSON");
    return graph;
}

const json* findNode(const json& graph, const std::string& key, const std::string& value) {
    const auto nodes = graph.find("nodes");
    if (nodes == graph.end() || !nodes->is_array())
        return nullptr;
    for (const json& node : *nodes)
        if (node.is_object() && detail::hasTextMember(node, key.c_str(), value))
            return &node;
    return nullptr;
}

json* findNode(json& graph, const std::string& key, const std::string& value) {
    // as_const picks the const overload; without it this function would call itself forever. The
    // cast is sound because graph came in non-const.
    return const_cast<json*>(findNode(std::as_const(graph), key, value));
}

const json& nodeNamed(const json& graph, const std::string& name) {
    const json* node = findNode(graph, "name", name);
    if (node == nullptr)
        throw std::runtime_error("the graph has no node named " + name);
    return *node;
}

json& nodeNamed(json& graph, const std::string& name) {
    return const_cast<json&>(nodeNamed(std::as_const(graph), name));
}

std::string graphNodeOfType(const std::string& graphText, const std::string& type) {
    const json graph = graphJsonObject(graphText);
    const json* node = findNode(graph, "type", type);
    // The name is returned as a copy because node points into the local graph.
    return node == nullptr ? std::string() : detail::textMemberOrEmpty(*node, "name");
}

} // namespace velloran
