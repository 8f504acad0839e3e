/*
 * Edits the nodes of the document's graph and the connections between them. The methods test names
 * and special cases against the current JSON, then hand a labelled change to edit, mostly as a
 * function on the graph model. An empty string means the change went through, other text says why
 * not, and a few methods also return text when there was nothing to do. New nodes get a name
 * before the edit starts, because the label and the caller need it. Changes that belong together
 * are made inside one edit so that they share its label and its outcome.
 */
#include "app/document/GroomDocument.h"

#include "app/document/detail/graphJsonEdit.h"
#include "app/document/detail/jsonMembers.h"
#include "file/GroomFile.h"
#include "graph/EvaluationMode.h"
#include "graph/GraphJson.h"
#include "graph/libraryReference.h"
#include "presets/scalpExtent.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <cmath>
#include <set>
#include <stdexcept>

namespace velloran::app {
namespace {

// Parameters are addressed as "<node>.<param>" and inner nodes as "<compound>/<node>": a node
// whose name holds either could not be reached.
std::string nodeNameRefusal(const std::string& name) {
    if (name.find_first_of("/.") != std::string::npos)
        return "a node's name cannot hold '/' or '.'";
    return {};
}

struct NewNodeName {
    std::string name;
    std::string refusal;
};

// The name a new node of the type takes: `wanted`, else one after its type (a library node's
// after its label) that no node has. The refusal when there is none: "no operator '<type>'",
// the graph model's, or a name holding '/' or '.' (the name is given then too).
NewNodeName newNodeName(const GroomDocument& document, const std::string& type,
                        const std::string& wanted) {
    std::shared_ptr<const nlohmann::json> entry = document.catalogEntry(type);
    if (!entry)
        return {{}, "no operator '" + type + "'"};
    // A wanted name is taken as given; the search for a free one runs just for an empty name.
    NewNodeName chosen{wanted, {}};
    if (chosen.name.empty()) {
        std::string base = type;
        // A library node's type is a key with an id in it, so its label makes the better base. A
        // row without a label falls back on the type.
        if (!libraryIdOf(type).empty())
            base = nodeNameFromLabel(detail::textMember(*entry, "label", type));
        try {
            chosen.name = detail::uniqueNodeName(document.graphJson, base);
        } catch (const std::exception& error) {
            return {{}, error.what()};
        }
    }
    // Names made here are tested as well, since a type can hold one of these characters.
    chosen.refusal = nodeNameRefusal(chosen.name);
    return chosen;
}

const char* evaluationModeLabel(EvaluationMode mode) {
    switch (mode) {
    case EvaluationMode::viewportOnly:
        return "Evaluate in the Viewport Only";
    case EvaluationMode::renderOnly:
        return "Evaluate in Renders Only";
    // Leaves the switch for the return below, which also gives the function a result for a value
    // outside the listed ones.
    case EvaluationMode::always:
        break;
    }
    return "Evaluate Always";
}

} // namespace

// The scalp's extent divided by the session's scale factor: an extent of 30 at factor 10 gives 3.
// It is empty without a scalp or an extent, and when the quotient is zero, negative or not finite,
// as with a factor of 0.
std::optional<double> GroomDocument::scalpSize() const {
    const std::shared_ptr<ScalpMesh>& scalp = scene->file().scalp;
    std::optional<double> extent = scalp ? scalpExtent(*scalp) : std::nullopt;
    if (!extent)
        return std::nullopt;
    double size = *extent / session().scaleFactor();
    if (!std::isfinite(size) || size <= 0.0)
        return std::nullopt;
    return size;
}

std::string GroomDocument::addNode(const std::string& type, float x, float y, std::string* created,
                                   const std::string& name) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    const NewNodeName chosen = newNodeName(*this, type, name);
    // Filled before the edit, so the caller may get a name although the node was refused. The
    // returned text decides.
    if (created && !chosen.name.empty())
        *created = chosen.name;
    if (!chosen.refusal.empty())
        return chosen.refusal;
    std::optional<double> size = scalpSize();
    return edit("add " + chosen.name, detail::graphJsonEdit([&](GraphJson& graph) {
                    graph.addNode(type, chosen.name, {}, x, y, size);
                }));
}

// Adds a node and wires an earlier one into it. If that is refused, the node is tried again
// without the wire. When this works, the node exists and the wiring's refusal is still returned,
// so a text from here does not mean that nothing was added.
std::string GroomDocument::addNodeAfter(const std::string& type, float x, float y,
                                        const std::string& from, const std::string& input,
                                        std::string* created) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    const NewNodeName chosen = newNodeName(*this, type, {});
    if (created && !chosen.name.empty())
        *created = chosen.name;
    if (!chosen.refusal.empty())
        return chosen.refusal;
    std::optional<double> size = scalpSize();
    // Node and wire share one edit, so a success leaves one step to undo.
    const std::string wired =
        edit("add " + chosen.name, detail::graphJsonEdit([&](GraphJson& graph) {
                 graph.addNode(type, chosen.name, {}, x, y, size);
                 graph.connectNodes(from, chosen.name, input);
             }));
    if (wired.empty())
        return {};
    // The node alone: its own refusal when it has one, else the wiring was what was refused.
    if (std::string alone = addNode(type, x, y, nullptr, chosen.name); !alone.empty())
        return alone;
    return wired;
}

// Copies a node's type and params under a new name, without its connections. The source is read in
// full before the edit, because the pointers lead into the graph that the edit changes.
std::string GroomDocument::duplicateNode(const std::string& name, std::string* created) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    const nlohmann::json* source = node(name);
    if (!source)
        return "no node '" + name + "'";
    const std::string type = detail::textMember(*source, "type");
    if (type == "Output")
        return "the output node is one of a kind";
    // A "params" of another kind reads as none, as parameter writes take it.
    const nlohmann::json* params = detail::findMember(*source, "params");
    nlohmann::json copied =
        params && params->is_object() ? *params : nlohmann::json(nlohmann::json::object());
    // The copy does not take over the source's seed.
    copied.erase("seed");
    std::optional<double> copyX;
    std::optional<double> copyY;
    // The copy is set off from its source: one at 100, 200 gives a copy at 140, 260. Without a
    // stored position both stay empty and the graph model is given none.
    if (float x = 0.0f, y = 0.0f; nodePosition(name, &x, &y)) {
        copyX = static_cast<double>(x) + 40.0;
        copyY = static_cast<double>(y) + 60.0;
    }
    // Sculpt edits are kept by node name: the copy's name must be known to copy them.
    std::string copyName;
    Copies copies;
    if (type == "Sculpt" || type == "Compound") {
        try {
            copyName = detail::uniqueNodeName(graphJson, type);
        } catch (const std::exception& error) {
            return error.what();
        }
        // Keyed by the new name, with the source's name as the value.
        copies[copyName] = name;
    }
    std::string message = edit("duplicate " + name, detail::graphJsonEdit([&](GraphJson& graph) {
                                   // For other types the name is still empty here and the graph
                                   // model chooses it. The returned name is kept for the caller.
                                   copyName = graph.addNode(type, copyName, copied.dump(), copyX,
                                                            copyY, std::nullopt);
                               }),
                               {}, copies);
    // Written whether or not the edit went through, so look at the message before using it.
    if (created)
        *created = copyName;
    return message;
}

std::string GroomDocument::connectNodes(const std::string& from, const std::string& output,
                                        const std::string& to, const std::string& input) {
    return edit("connect " + from + " to " + to, detail::graphJsonEdit([&](GraphJson& graph) {
                    // The model takes the input before the output, the reverse of this method's
                    // own order. All are texts, so a swap would compile.
                    graph.connectNodes(from, to, input, output);
                }));
}

std::string GroomDocument::disconnectInput(const std::string& nodeName, const std::string& input) {
    return edit("disconnect " + nodeName + "." + input,
                detail::graphJsonEdit([&](GraphJson& graph) {
                    // The model reports an input that nothing feeds by returning false. The throw
                    // turns this into an error of the edit.
                    if (!graph.disconnectInput(nodeName, input))
                        throw std::invalid_argument("nothing feeds " + nodeName + "." + input);
                }));
}

// Read straight from the JSON in stored order. A graph whose connections are absent or not an
// array gives an empty list.
std::vector<NodeConnection> GroomDocument::connections() const {
    std::vector<NodeConnection> result;
    const nlohmann::json* list = detail::findMember(graphJson, "connections");
    if (!list || !list->is_array())
        return result;
    result.reserve(list->size());
    for (const nlohmann::json& connection : *list)
        result.push_back(
            {detail::textMember(connection, "from"), detail::textMember(connection, "output"),
             detail::textMember(connection, "to"), detail::textMember(connection, "input")});
    return result;
}

std::string GroomDocument::removeNode(const std::string& name) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    if (!node(name))
        return "no node '" + name + "'";
    // Tested against the graph's output member, not the node's type, so it is the node currently
    // chosen as output that stays.
    if (detail::textMemberIs(graphJson, "output", name))
        return "the output node stays";
    return edit("remove " + name,
                detail::graphJsonEdit([&](GraphJson& graph) { graph.removeNode(name); }));
}

// Removes several nodes in one edit. Names that are unknown, repeated or the output's are passed
// over: a, a, out, b with out as the output removes a and b under the label "remove 2 nodes".
std::string GroomDocument::removeNodes(const std::vector<std::string>& names) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    std::vector<std::string> kept;
    std::set<std::string> seen;
    for (const std::string& name : names)
        if (node(name) && !detail::textMemberIs(graphJson, "output", name) &&
            seen.insert(name).second)
            kept.push_back(name);
    // A single name goes to removeNode, which can tell an unknown node from the output node.
    if (kept.empty())
        return names.size() == 1 ? removeNode(names.front()) : "the output node stays";
    // One node left gets the label with its name in place of a count.
    if (kept.size() == 1)
        return removeNode(kept.front());
    return edit("remove " + std::to_string(kept.size()) + " nodes",
                detail::graphJsonEdit([&](GraphJson& graph) {
                    for (const std::string& name : kept)
                        graph.removeNode(name);
                }));
}

std::string GroomDocument::renameNode(const std::string& oldName, const std::string& newName) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    if (!node(oldName))
        return "no node '" + oldName + "'";
    // The same name is a success without an edit, so no undo step is made. This comes after the
    // lookup, so an unknown node is still refused.
    if (newName == oldName)
        return {};
    if (std::string refusal = nodeNameRefusal(newName); !refusal.empty())
        return refusal;
    // It must outlive the edit call: graphJsonEdit is given its address, and edit takes it as the
    // renames of this change.
    Renames renames;
    return edit("rename " + oldName,
                detail::graphJsonEdit([&](GraphJson& graph) { graph.renameNode(oldName, newName); },
                                      &renames),
                renames);
}

std::string GroomDocument::setEvaluation(const std::string& name, const std::string& mode) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    EvaluationMode parsed = EvaluationMode::always;
    try {
        // An unknown mode name throws here, before the graph is looked at.
        parsed = evaluationModeFromName(mode);
    } catch (const std::exception& error) {
        return error.what();
    }
    const nlohmann::json* target = node(name);
    if (!target)
        return "no node '" + name + "'";
    // A node without the member counts as "always", so setting that mode on it does nothing.
    if (detail::textMember(*target, "evaluation", "always") == mode)
        return {};
    return edit(name + ": " + evaluationModeLabel(parsed), [&](nlohmann::json& graph) {
        // The node is looked up again by name, since the function works on the graph that edit
        // passes in and not through the pointer found above.
        for (nlohmann::json& entry : graph.at("nodes")) {
            if (!entry.is_object() || !detail::textMemberIs(entry, "name", name))
                continue;
            // The default is stored as no member at all. Going from another mode back to "always"
            // removes the member, and the node reads as one that was never set.
            if (parsed == EvaluationMode::always)
                entry.erase("evaluation");
            else
                entry["evaluation"] = mode;
        }
    });
}

std::string GroomDocument::setOutputNode(const std::string& name) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    if (!node(name))
        return "no node '" + name + "'";
    // Choosing the present output again is a success and makes no edit.
    if (detail::textMemberIs(graphJson, "output", name))
        return {};
    return edit("output " + name,
                detail::graphJsonEdit([&](GraphJson& graph) { graph.setOutput(name); }));
}

std::string GroomDocument::tidyLayout() {
    return edit("tidy layout", detail::graphJsonEdit([](GraphJson& graph) { graph.tidyLayout(); }));
}

std::string GroomDocument::updateLibraryNode(const std::string& name, const std::string& id) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    if (!node(name))
        return "no node '" + name + "'";
    std::optional<double> size = scalpSize();
    // Set from inside the edit, as its own result does not tell whether the model replaced the
    // copy.
    bool changed = false;
    std::string message = edit("update " + name, detail::graphJsonEdit([&](GraphJson& graph) {
                                   changed = graph.updateLibraryNode(name, size, id);
                               }));
    // A refusal comes first. An edit that went through but changed nothing ends in the notice
    // below, which is text although nothing failed.
    if (!message.empty() || changed)
        return message;
    return name + " has the library's copy already";
}

std::string GroomDocument::upgradeNode(const std::string& name) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    if (!node(name))
        return "no node '" + name + "'";
    // Both numbers come from the node's version query. Versions 2 and 2 end here with the notice,
    // 1 and 2 go on to the edit.
    if (auto [version, newest] = nodeVersion(name); version >= newest)
        return name + " has its operator's newest behaviour";
    return edit("upgrade " + name,
                detail::graphJsonEdit([&](GraphJson& graph) { graph.upgradeNode(name); }));
}

} // namespace velloran::app
