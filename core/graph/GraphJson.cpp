#include "graph/GraphJson.h"

#include "graph/GraphError.h"
#include "graph/channelFlow.h"
#include "graph/detail/isBlankText.h"
#include "graph/detail/textMember.h"
#include "graph/detail/uniqueNames.h"
#include "graph/libraryReference.h"
#include "graph/operatorCatalogue.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

namespace velloran {

namespace {

using nlohmann::json;

[[noreturn]] void throwNoNode(const std::string& name) {
    throw GraphError("no node named " + quoted(name));
}

// The member, made an empty array first when missing or of another kind.
json& arrayMember(json& document, const char* key) {
    json& member = document[key];
    if (!member.is_array())
        member = json::array();
    return member;
}

// The member, or one shared empty array when missing or of another kind.
const json& arrayView(const json& document, const char* key) {
    static const json empty = json::array();
    if (!document.is_object())
        return empty;
    const auto member = document.find(key);
    return member != document.end() && member->is_array() ? *member : empty;
}

void expandLibraryNode(json& node) {
    const std::string id = libraryIdOf(node.value("type", std::string()));
    if (id.empty())
        return;
    const auto params = node.find("params");
    const std::string text =
        params != node.end() && params->is_object() ? params->dump() : std::string();
    std::string type;
    node["params"] = json::parse(expandLibraryReference(id, text, &type));
    node["type"] = type;
}

} // namespace

struct GraphJson::Record {
    json document;
    std::vector<Rename> renames;
};

GraphJson::GraphJson() : record_(std::make_unique<Record>()) {}
GraphJson::GraphJson(const GraphJson& other) : record_(std::make_unique<Record>(*other.record_)) {}
GraphJson& GraphJson::operator=(const GraphJson& other) {
    if (this != &other)
        record_ = std::make_unique<Record>(*other.record_);
    return *this;
}
GraphJson::GraphJson(GraphJson&& other) noexcept = default;
GraphJson& GraphJson::operator=(GraphJson&& other) noexcept = default;
GraphJson::~GraphJson() = default;

json& GraphJson::document() { return record_->document; }
const json& GraphJson::document() const { return record_->document; }

std::string GraphJson::text() const { return record_->document.dump(); }

std::vector<GraphJson::Rename>& GraphJson::createdNames() { return record_->renames; }

const json* GraphJson::find(const std::string& name) const {
    for (const json& node : nodesView())
        if (node.is_object() && detail::textMemberIs(node, "name", name))
            return &node;
    return nullptr;
}

json& GraphJson::findNode(const std::string& name) {
    // The element belongs to this non-const document.
    return const_cast<json&>(std::as_const(*this).findNode(name));
}

const json& GraphJson::findNode(const std::string& name) const {
    const json* node = find(name);
    if (!node)
        throwNoNode(name);
    return *node;
}

bool GraphJson::hasNode(const std::string& name) const { return find(name) != nullptr; }

std::vector<std::string> GraphJson::nodeNames() const {
    std::vector<std::string> names;
    for (const json& node : nodesView())
        if (node.is_object())
            names.push_back(node.value("name", std::string()));
    return names;
}

std::string GraphJson::nodeType(const std::string& name) const {
    const json* node = find(name);
    if (!node)
        throwNoNode(name);
    return node->value("type", std::string());
}

int GraphJson::nodeVersion(const std::string& name) const {
    const json* node = find(name);
    if (!node)
        throwNoNode(name);
    const auto version = node->find("version");
    if (version != node->end() && version->is_number_unsigned())
        return static_cast<int>(std::min<uint64_t>(version->get<uint64_t>(), INT_MAX));
    if (version != node->end() && version->is_number_integer())
        return static_cast<int>(std::clamp<int64_t>(version->get<int64_t>(), INT_MIN, INT_MAX));
    return operatorDescription(node->value("type", std::string())).value("version", 1);
}

std::string GraphJson::outputNode() const {
    const json& doc = record_->document;
    return doc.is_object() ? doc.value("output", std::string()) : std::string();
}

json& GraphJson::nodes() { return arrayMember(record_->document, "nodes"); }

const json& GraphJson::nodesView() const { return arrayView(record_->document, "nodes"); }

json& GraphJson::connections() { return arrayMember(record_->document, "connections"); }

const json& GraphJson::connectionsView() const {
    return arrayView(record_->document, "connections");
}

std::string GraphJson::uniqueName(const std::string& base) const {
    return detail::firstFreeName(base, [this](const std::string& name) { return hasNode(name); });
}

std::string GraphJson::flowReport(const std::vector<std::string>& guideChannels) const {
    return channelFlowReport(text(), guideChannels);
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

GraphJson parseGraphJson(const std::string& text) {
    json document =
        json::parse(detail::isBlankText(text) ? std::string("{}") : text, nullptr, false);
    if (!document.is_object())
        throw GraphError("the graph is not a JSON object");
    const auto nodes = document.find("nodes");
    if (nodes != document.end() && nodes->is_array())
        for (json& node : *nodes)
            if (node.is_object())
                expandLibraryNode(node);
    GraphJson graph;
    graph.document() = std::move(document);
    return graph;
}

} // namespace velloran
