/*
 * Keeps a graph description as one JSON document and answers questions about its nodes by
 * searching it. parseGraphJson fills it from text and replaces library nodes on the way. Reading
 * goes through nodesView, which never alters the document, while nodes() creates the array for
 * writing. Copying duplicates the whole record.
 */
#include "graph/GraphJson.h"

#include "graph/GraphError.h"
#include "graph/channelFlow.h"
#include "graph/detail/isBlankText.h"
#include "graph/libraryReference.h"
#include "graph/operatorCatalogue.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace velloran {

namespace {

using nlohmann::json;

std::string quoted(const std::string& text) { return "'" + text + "'"; }

[[noreturn]] void throwNoNode(const std::string& name) {
    throw GraphError("no node named " + quoted(name));
}

void expandLibraryNode(json& node) {
    const std::string id = libraryIdOf(node.value("type", std::string()));
    if (id.empty())
        return;
    const auto params = node.find("params");
    // Missing params, or params that are not an object, are handed over as empty text.
    const std::string text =
        params != node.end() && params->is_object() ? params->dump() : std::string();
    std::string type;
    // The call also fills in type, so it has to come before the assignment below.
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

// The first node of that name wins. The pointer leads into the document's array and is good only
// until nodes are added or removed.
const json* GraphJson::find(const std::string& name) const {
    for (const json& node : nodesView())
        if (node.is_object() && node.value("name", std::string()) == name)
            return &node;
    return nullptr;
}

json& GraphJson::findNode(const std::string& name) {
    const json* node = find(name);
    if (!node)
        throwNoNode(name);
    // The element belongs to this non-const document.
    return const_cast<json&>(*node);
}

bool GraphJson::hasNode(const std::string& name) const { return find(name) != nullptr; }

std::vector<std::string> GraphJson::nodeNames() const {
    std::vector<std::string> names;
    // A node without a name is listed as an empty string.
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
    // Asked first because is_number_integer is true for unsigned numbers as well. Values outside
    // int are clamped: 3000000000 becomes 2147483647.
    if (version != node->end() && version->is_number_unsigned())
        return static_cast<int>(std::min<uint64_t>(version->get<uint64_t>(), INT_MAX));
    if (version != node->end() && version->is_number_integer())
        return static_cast<int>(std::clamp<int64_t>(version->get<int64_t>(), INT_MIN, INT_MAX));
    // A missing version, or one such as 2.5 or "3", falls back to the operator's description, and
    // to 1 if that has none.
    return operatorDescription(node->value("type", std::string())).value("version", 1);
}

std::string GraphJson::outputNode() const {
    const json& doc = record_->document;
    return doc.is_object() ? doc.value("output", std::string()) : std::string();
}

json& GraphJson::nodes() {
    // Indexing inserts a null entry when there is none, and anything but an array is then replaced
    // by an empty one.
    json& nodes = record_->document["nodes"];
    if (!nodes.is_array())
        nodes = json::array();
    return nodes;
}

const json& GraphJson::nodesView() const {
    // Static, so the returned reference stays valid after the call.
    static const json empty = json::array();
    const json& doc = record_->document;
    if (!doc.is_object())
        return empty;
    const auto nodes = doc.find("nodes");
    return nodes != doc.end() && nodes->is_array() ? *nodes : empty;
}

// Only a leading A to Z is lowered: "Blur" gives "blur", then "blur1" and "blur2" when those
// before are taken.
std::string GraphJson::uniqueName(const std::string& base) const {
    std::string name = base;
    if (!name.empty() && name.front() >= 'A' && name.front() <= 'Z')
        name.front() = static_cast<char>(name.front() - 'A' + 'a');
    if (!hasNode(name))
        return name;
    for (uint64_t n = 1;; ++n) {
        std::string candidate = name + std::to_string(n);
        if (!hasNode(candidate))
            return candidate;
    }
}

std::string GraphJson::flowReport(const std::vector<std::string>& guideChannels) const {
    return channelFlowReport(text(), guideChannels);
}

GraphJson parseGraphJson(const std::string& text) {
    // Blank text counts as an empty object. Parsing without exceptions yields a discarded value
    // for malformed text, which is no object either, so both cases end in the error below.
    json document =
        json::parse(detail::isBlankText(text) ? std::string("{}") : text, nullptr, false);
    if (!document.is_object())
        throw GraphError("the graph is not a JSON object");
    // A document without a node array is accepted, and entries that are not objects stay as they
    // are.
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
