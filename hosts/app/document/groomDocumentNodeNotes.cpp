/*
 * Gathers the notes shown on nodes from three sources: the session, a search for prototype meshes
 * the groom lacks, and the attribute reads found in the channel flow. They meet in one map keyed
 * by node name, so a node with several notes ends up with one joined text. The search looks at
 * instancing nodes and reads the prototype each names, falling back on the default in the type's
 * catalogue description.
 */
#include "app/document/GroomDocument.h"

#include "app/document/attributeReadNotes.h"
#include "app/document/detail/jsonMembers.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"
#include "strands/missingPrototypes.h"

#include <map>

namespace velloran::app {
namespace {

using NoteMap = std::map<std::string, std::string>;

void addNote(NoteMap& notes, const std::string& node, const std::string& note) {
    // Indexing creates an empty text for a new node. Two notes, a and b, read as "a; b" in the
    // order they were added.
    std::string& text = notes[node];
    text += (text.empty() ? "" : "; ") + note;
}

bool isInstancingType(const nlohmann::json& node) {
    return detail::textMemberIs(node, "type", "Instance") ||
           detail::textMemberIs(node, "type", "Scales");
}

// The text of a description's parameter default; empty when it has none that is a text.
std::string textDefault(const nlohmann::json* description, const std::string& param) {
    // In a description the params are an array of entries with a name, unlike a node's own, which
    // are an object keyed by name.
    const nlohmann::json* params =
        description ? detail::findMember(*description, "params") : nullptr;
    if (!params || !params->is_array())
        return {};
    for (const nlohmann::json& entry : *params)
        if (detail::textMemberIs(entry, "name", param))
            return detail::textMember(entry, "default");
    return {};
}

// The node's "prototype" text; one that is missing or no text reads as its type's default (a
// Scales node's is a built-in shape), else as "instance".
std::string prototypeText(const nlohmann::json& node, const nlohmann::json* description) {
    const nlohmann::json* params = detail::findMember(node, "params");
    // A text that is present but empty is returned as it is; the fallback is for a member that is
    // absent or not a text.
    if (const std::string* text = params ? detail::textPointer(*params, "prototype") : nullptr)
        return *text;
    std::string fallback = textDefault(description, "prototype");
    return fallback.empty() ? std::string("instance") : fallback;
}

std::string joinedNames(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

} // namespace

std::vector<std::pair<std::string, std::string>> GroomDocument::nodeNotes() const {
    NoteMap notes;
    for (const auto& [node, note] : session().nodeNotes())
        addNote(notes, node, note);

    if (const nlohmann::json* nodes = detail::findMember(graphJson, "nodes");
        nodes && nodes->is_array()) {
        const std::map<std::string, InstancePrototype>& prototypes = scene->file().prototypes;
        // A mesh counts when it holds a triangle.
        const PrototypeResolver resolver =
            [&](const std::string& name) -> const InstancePrototype* {
            // Fewer than three indices make no triangle, so a mesh with two counts as missing just
            // like a name that is not there.
            auto found = prototypes.find(name);
            return found != prototypes.end() && found->second.indices.size() >= 3 ? &found->second
                                                                                  : nullptr;
        };
        for (const nlohmann::json& node : *nodes) {
            if (!isInstancingType(node))
                continue;
            // The shared pointer is held through the loop body because the plain pointer taken
            // from it below must stay valid.
            std::shared_ptr<const nlohmann::json> description =
                catalogEntry(detail::textMember(node, "type"));
            const std::vector<std::string> missing =
                missingPrototypes(prototypeText(node, description.get()), resolver);
            if (!missing.empty())
                addNote(notes, detail::textMember(node, "name"),
                        "no mesh named " + joinedNames(missing) +
                            " in the groom: its instances do not draw or render");
        }
    }

    for (const auto& [node, note] : attributeReadNotes(*channelFlowMemo()))
        addNote(notes, node, note);
    // The map is sorted, so the pairs come out by node name with one pair per node.
    return {notes.begin(), notes.end()};
}

} // namespace velloran::app
