/*
 * Turns chosen nodes into a JSON text for the clipboard and puts such a text back into a graph.
 * The text is an object with the marker "velloranNodes", the "nodes" array and the "connections"
 * among those nodes. Pasting checks the size, the form and every node type before the edit begins,
 * so a refused text changes nothing. Inside the edit the nodes come first, under new names, then
 * library references are resolved, and the connections are made last because they need the final
 * names and nodes.
 */
#include "app/document/GroomDocument.h"

#include "app/document/detail/graphJsonEdit.h"
#include "app/document/detail/jsonMembers.h"
#include "graph/GraphJson.h"
#include "graph/libraryReference.h"

#include <map>
#include <set>

namespace velloran::app {
namespace {

constexpr const char* noClipboardNodes = "the clipboard holds no Velloran nodes";

// Texts longer than this are no copied nodes: they are refused before being parsed whole.
constexpr std::size_t clipboardByteLimit = 4u << 20;

// A number member of a pasted node's "ui", 0 when missing or of another kind.
double uiCoordinate(const nlohmann::json& node, const char* key) {
    // Either lookup may find nothing, and a value that is no number counts as missing, so a
    // damaged position never throws.
    const nlohmann::json* ui = detail::findMember(node, "ui");
    const nlohmann::json* value = ui ? detail::findMember(*ui, key) : nullptr;
    return value && value->is_number() ? value->get<double>() : 0.0;
}

} // namespace

std::string GroomDocument::copyNodes(const std::vector<std::string>& names) const {
    const std::set<std::string> wanted(names.begin(), names.end());
    nlohmann::json copied = nlohmann::json::array();
    std::set<std::string> remembered;
    if (const nlohmann::json* list = detail::findMember(graphJson, "nodes");
        list && list->is_array())
        for (const nlohmann::json& entry : *list) {
            const std::string* name = detail::textPointer(entry, "name");
            // Output nodes are left out even when asked for. Since their names are not remembered,
            // their connections drop out below as well.
            if (!name || !wanted.count(*name) || detail::textMemberIs(entry, "type", "Output"))
                continue;
            copied.push_back(entry);
            remembered.insert(*name);
        }
    // An empty text tells the caller that none of the names gave a node to copy.
    if (copied.empty())
        return {};
    nlohmann::json links = nlohmann::json::array();
    if (const nlohmann::json* list = detail::findMember(graphJson, "connections");
        list && list->is_array())
        for (const nlohmann::json& connection : *list) {
            const std::string* from = detail::textPointer(connection, "from");
            const std::string* to = detail::textPointer(connection, "to");
            // Both ends must have been copied. With a chain a to b to c and only a and b chosen,
            // the connection from a to b is kept and the one from b to c is dropped.
            if (from && to && remembered.count(*from) && remembered.count(*to))
                links.push_back(connection);
        }
    return nlohmann::json{
        {"velloranNodes", 1}, {"nodes", std::move(copied)}, {"connections", std::move(links)}}
        .dump();
}

std::string GroomDocument::pasteNodes(const std::string& text, float x, float y,
                                      std::vector<std::string>* created) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    if (text.size() > clipboardByteLimit)
        return noClipboardNodes;
    // Exceptions are turned off: text that is not JSON gives a discarded value, for which
    // contains() is false, so it ends in the same message as JSON of another kind.
    const nlohmann::json clipboard = nlohmann::json::parse(text, nullptr, false);
    const nlohmann::json* pasted = detail::findMember(clipboard, "nodes");
    if (!clipboard.contains("velloranNodes") || !pasted || !pasted->is_array() || pasted->empty())
        return noClipboardNodes;
    bool libraryTypes = false;
    for (const nlohmann::json& entry : *pasted) {
        const std::string type = detail::textMember(entry, "type");
        // One unknown type refuses the whole paste, so a text is never pasted in part for that
        // reason.
        if (!entry.is_object() || !catalogEntry(type))
            return "the clipboard names an unknown node type";
        libraryTypes = libraryTypes || !libraryIdOf(type).empty();
    }

    // Both are declared outside the lambda because it fills them while it runs and they are used
    // afterwards.
    std::vector<std::string> newNames;
    Copies copies;
    auto paste = [&](GraphJson& graph) {
        const std::vector<std::string> existing = graph.nodeNames();
        // The names taken before anything is pasted, needed below to tell a copy of a node in this
        // graph from one that came from elsewhere.
        const std::set<std::string> before(existing.begin(), existing.end());
        std::map<std::string, std::string> renamed;
        for (const nlohmann::json& entry : *pasted) {
            const std::string oldName = detail::textMember(entry, "name");
            const std::string type = detail::textMember(entry, "type");
            const std::string name = graph.uniqueName(oldName.empty() ? type : oldName);
            nlohmann::json copy = entry;
            copy["name"] = name;
            // The whole "ui" member is replaced, keeping only the position. The paste point is
            // added to the old position, so the nodes keep their layout: x 40 pasted at 100 lands
            // at 140, and a node without a position lands at 100.
            copy["ui"] = {{"x", static_cast<double>(x) + uiCoordinate(entry, "x")},
                          {"y", static_cast<double>(y) + uiCoordinate(entry, "y")}};
            graph.nodes().push_back(std::move(copy));
            // A nameless node is named after its type, but no connection can name it.
            if (!oldName.empty())
                renamed[oldName] = name;
            newNames.push_back(name);
            // Maps the new name to the old one, and only if the old node was in this graph before
            // the paste.
            if ((type == "Sculpt" || type == "Compound") && before.count(oldName))
                copies[name] = oldName;
        }
        // A pasted library reference ("node:<id>") becomes the node it stands for, as the graph
        // model reads it, before anything is connected to it.
        if (libraryTypes)
            graph = parseGraphJson(graph.text());
        const nlohmann::json* links = detail::findMember(clipboard, "connections");
        if (!links || !links->is_array())
            return;
        // Names are translated through the table of renamed nodes: if a and b were pasted as p and
        // q, a link from a to b joins p to q. A link with an end that was not pasted is skipped.
        for (const nlohmann::json& link : *links) {
            auto from = renamed.find(detail::textMember(link, "from"));
            auto to = renamed.find(detail::textMember(link, "to"));
            if (from != renamed.end() && to != renamed.end())
                graph.connectInput(from->second, to->second, detail::textMember(link, "input"),
                                   detail::textMember(link, "output"));
        }
    };
    std::string message = edit("paste " + std::to_string(pasted->size()) + " nodes",
                               detail::graphJsonEdit(paste), {}, copies);
    // The caller's list is left alone when the edit fails, even though names may already have been
    // gathered.
    if (message.empty() && created)
        *created = std::move(newNames);
    return message;
}

} // namespace velloran::app
