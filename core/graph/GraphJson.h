#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velloran {

// A graph being edited: the graph JSON document as a JSON value (members sorted by key) that
// edits change in place, and the renames the last edit recorded. Every graph command parses
// the current text into one, applies an edit and writes it back with text(); a failed edit may
// leave it partly changed, so callers drop it and keep their previous text. Lookups scan
// "nodes" in array order; a lookup that finds no node throws GraphError "no node named '<name>'".
// Not shared between threads; a moved-from GraphJson may only be assigned or destroyed.
class GraphJson {
public:
    // (previous name, new name)
    using Rename = std::pair<std::string, std::string>;

    // A null document and no renames.
    GraphJson();
    GraphJson(const GraphJson& other);
    GraphJson& operator=(const GraphJson& other);
    GraphJson(GraphJson&& other) noexcept;
    GraphJson& operator=(GraphJson&& other) noexcept;
    ~GraphJson();

    nlohmann::json& document();
    const nlohmann::json& document() const;

    // The document as compact JSON, members in key order, non-ASCII text unescaped.
    std::string text() const;

    // The renames of the last edit; empty after parsing.
    std::vector<Rename>& createdNames();

    // The first object element of "nodes" whose "name" is exactly the name.
    nlohmann::json& findNode(const std::string& name);
    bool hasNode(const std::string& name) const;
    // The "name" of every object element of "nodes" in order, empty where one has none.
    std::vector<std::string> nodeNames() const;
    // The node's "type", empty when it has none.
    std::string nodeType(const std::string& name) const;
    // The node's "version" when it is a whole number, else its type's; throws for an unknown
    // node or type.
    int nodeVersion(const std::string& name) const;
    // The graph's "output", empty when missing.
    std::string outputNode() const;

    // The "nodes" array, made an empty array first when missing or of another kind.
    nlohmann::json& nodes();
    // The "nodes" array, or a shared empty array when missing or of another kind.
    const nlohmann::json& nodesView() const;

    // The base with its first letter lower-cased (ASCII A-Z only), followed by 1, 2, 3 ... while
    // a node holds the name.
    std::string uniqueName(const std::string& base) const;

    // channelFlowReport of text() with those guide channels.
    std::string flowReport(const std::vector<std::string>& guideChannels) const;

private:
    struct Record;

    const nlohmann::json* find(const std::string& name) const;

    std::unique_ptr<Record> record_;
};

// The editable graph of a text (blank text: {}), with every library reference ("node:<id>"
// types) expanded into a Compound or Script carrying its definition. Throws GraphError "the
// graph is not a JSON object" for text that is not JSON or not an object.
GraphJson parseGraphJson(const std::string& text);

} // namespace velloran
