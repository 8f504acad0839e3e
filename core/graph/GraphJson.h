#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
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

    // A node of a seeded type and the seed it draws with.
    struct SeedRecord {
        std::string name;
        int64_t seed = 0;
    };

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

    // --- Lookups ---

    // The first object element of "nodes" whose "name" is exactly the name.
    nlohmann::json& findNode(const std::string& name);
    const nlohmann::json& findNode(const std::string& name) const;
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
    // The same two for "connections".
    nlohmann::json& connections();
    const nlohmann::json& connectionsView() const;

    // The base with its first letter lower-cased (ASCII A-Z only), followed by 1, 2, 3 ... while
    // a node holds the name.
    std::string uniqueName(const std::string& base) const;

    // channelFlowReport of text() with those guide channels.
    std::string flowReport(const std::vector<std::string>& guideChannels) const;

    // --- Descriptions (describeNode.cpp, upstreamNodes.cpp) ---

    // describeNode of the named node, as an object or compact text.
    nlohmann::json nodeDescription(const std::string& name) const;
    std::string nodeDescriptionText(const std::string& name) const;
    // The names of the node's outputs, in order.
    std::vector<std::string> outputNames(const std::string& name) const;
    // upstreamNodes of the named node, in byte order.
    std::vector<std::string> nodeSources(const std::string& name) const;

    // --- Connections (connectNodes.cpp) ---

    // Copies of the port descriptions of the node's input, or of its output (empty: the first).
    // Throws "<node> has no input '<input>'" and "<node> has no output '<output>' (<names>)".
    nlohmann::json findInput(const std::string& node, const std::string& input) const;
    nlohmann::json findOutput(const std::string& node, const std::string& output) const;
    // The port type the output gives, a Curves output reporting what its first Curves input is
    // fed ("Curves" while nothing feeds it).
    std::string outputType(const std::string& node, const std::string& output) const;
    // The node feeding the input (first matching connection), empty when none; *output gets
    // that connection's output name.
    std::string inputSource(const std::string& node, const std::string& input,
                            std::string* output = nullptr) const;
    // Checks the ports, their types and value kinds and that no cycle arises, then makes the
    // connection, replacing whatever fed the input, as the last of "connections". Throws
    // GraphError and changes nothing on a refusal.
    void connectInput(const std::string& from, const std::string& to, const std::string& input,
                      const std::string& output = {});
    // connectInput, then a Clump fed "centers" takes its centres from there: true when its
    // "centersFrom" was switched to "inputPoints".
    bool connectNodes(const std::string& from, const std::string& to, const std::string& input,
                      const std::string& output = {});
    // Removes every connection into the node's input; false when there was none.
    bool disconnectInput(const std::string& node, const std::string& input);

    // --- Completing (completeNode.cpp) ---

    // completeNode of every node at depth 0.
    void completeNodes();
    // Drops every node's stored position.
    void tidyLayout();
    // Makes every connection again through connectInput; the first refusal stops it.
    void reconnectAll();

    // --- Removing and renaming (renameNode.cpp) ---

    // Removes the node, every connection from or to it, and "output" when it names the node.
    void removeNode(const std::string& name);
    // Renames the node, the connection ends and "output" naming it, and records the rename.
    // Throws "a node needs a name" and "a node named '<new>' exists".
    void renameNode(const std::string& oldName, const std::string& newName);
    void setOutput(const std::string& name);
    // Records the rename unless both names are equal.
    void noteRename(const std::string& oldName, const std::string& newName);

    // --- Seeds (seedClashes.cpp) ---

    // The whole-number seeds of the nodes of a type, their own or the type's default, in node
    // order. Throws "unknown operator type '<type>'".
    std::vector<SeedRecord> seedsOfType(const std::string& type) const;
    // One warning per seed that nodes of one seeded type share.
    std::vector<std::string> seedClashes() const;

    // --- Adding (addNode.cpp) ---

    // Appends a completed node of an operator type or a library node ("node:<id>") and returns
    // its name: the given one or a fresh one, a seed of its own when its type's default is
    // taken, and a place 240 beyond the rightmost node unless x is given. Throws GraphError and
    // appends nothing on a failure.
    std::string addNode(const std::string& type, const std::string& name = {},
                        const std::string& params = {}, std::optional<double> x = {},
                        std::optional<double> y = {}, std::optional<double> scale = {});

    // --- Updating (updateLibraryNode.cpp) ---

    // Gives a Compound or Script node the current definition of a library entry (its own when
    // the id is empty), keeping what the new definition still declares; false when it has that
    // definition already.
    bool updateLibraryNode(const std::string& name, std::optional<double> scale = {},
                           const std::string& id = {});
    // Raises the node's version to its type's and adds the params it lacks; false when it is
    // not older.
    bool upgradeNode(const std::string& name);

    // --- Compounds (collapseToCompound.cpp, expandCompound.cpp) ---

    // Replaces the named nodes by one Compound holding them and returns its name; each moved
    // node is recorded as renamed to "<compound>/<name>". Throws GraphError and changes nothing
    // on a refusal.
    std::string collapseToCompound(const std::vector<std::string>& names,
                                   const std::string& name = {});
    // Replaces a Compound by its inner nodes under free names, rewired, and returns those names
    // in inner order; each is recorded as renamed from "<compound>/<inner name>". Throws
    // GraphError and changes nothing on a refusal.
    std::vector<std::string> expandCompound(const std::string& name);

private:
    struct Record;

    const nlohmann::json* find(const std::string& name) const;

    std::unique_ptr<Record> record_;
};

// The text between single quotes, as every message of the graph model names a node, port or
// type.
std::string quoted(const std::string& text);

// The editable graph of a text (blank text: {}), with every library reference ("node:<id>"
// types) expanded into a Compound or Script carrying its definition. Throws GraphError "the
// graph is not a JSON object" for text that is not JSON or not an object.
GraphJson parseGraphJson(const std::string& text);

} // namespace velloran
