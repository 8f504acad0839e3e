/*
 * Keeps the node library's rows in the document's catalogue and imports node files into that
 * library. Library rows share one map with the other rows and are told apart by the prefix of
 * their key, so a refresh can replace them and leave the rest alone. An import ends with such a
 * refresh, which makes the new node known to the catalogue. A separate query reads the library
 * details out of a definition that a placed node carries itself.
 */
#include "app/document/GroomDocument.h"

#include "app/document/builtInNodeFolder.h"
#include "app/document/detail/jsonMembers.h"
#include "graph/NodeLibraryCache.h"
#include "graph/describeNode.h"
#include "graph/nodeLibraryJson.h"
#include "graph/readNodeFileHeader.h"
#include "graph/writeNodeFile.h"

#include <mutex>

namespace velloran::app {
namespace {

constexpr const char* libraryTypePrefix = "node:";

bool isLibraryRow(const std::string& key) { return key.rfind(libraryTypePrefix, 0) == 0; }

// A listing entry as a catalogue row: no params of its own (a placed node takes them from its
// definition), never hidden, its declared output as the one output.
nlohmann::json libraryRow(const nlohmann::json& entry) {
    // The entry is copied whole, so its other members, such as the type used as key, stay in the
    // row. An entry without an output gets one named out, of type Strands.
    nlohmann::json row = entry;
    row["params"] = nlohmann::json::array();
    row["hidden"] = false;
    nlohmann::json output = entry.contains("output")
                                ? entry.at("output")
                                : nlohmann::json{{"name", "out"}, {"type", "Strands"}};
    row["outputs"] = nlohmann::json::array({std::move(output)});
    return row;
}

} // namespace

void GroomDocument::refreshLibraryCatalog() {
    // The library's folder is set once per process and before the listing below is read.
    static std::once_flag pointedAtBuiltIns;
    std::call_once(pointedAtBuiltIns, [] { setNodeLibraryDocumentFolder(builtInNodeFolder()); });

    // The new catalogue is built aside and swapped in at the end, so a holder of the old shared
    // pointer keeps an unchanged one.
    auto catalog = std::make_shared<nlohmann::json>(nlohmann::json::object());
    // Old library rows are not carried over, so a node gone from the listing goes from the
    // catalogue too.
    for (auto it = catalogJson_->begin(); it != catalogJson_->end(); ++it)
        if (!isLibraryRow(it.key()))
            (*catalog)[it.key()] = it.value();
    try {
        nlohmann::json listing = nlohmann::json::parse(nodeLibraryJson(), nullptr, true, false);
        for (const nlohmann::json& entry : listing.at("nodes"))
            (*catalog)[detail::textMember(entry, "type")] = libraryRow(entry);
    } catch (const std::exception&) {
        // A broken listing leaves the rows stored so far; the next refresh tries again.
    }
    catalogJson_ = std::move(catalog);
    // Memoised descriptions may be catalogue rows of the catalogue just replaced.
    queryMemo_ = QueryMemo();
}

std::string GroomDocument::importLibraryNode(const std::string& path, std::string* id) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    try {
        std::string written = loadNodeFile(path, "");
        if (id)
            *id = readNodeFileHeader(written).id;
    } catch (const std::exception& error) {
        return error.what();
    }
    refreshLibraryCatalog();
    return {};
}

nlohmann::json GroomDocument::libraryEntry(const std::string& name) const {
    const nlohmann::json* found = node(name);
    std::string type = found ? detail::textMember(*found, "type") : std::string();
    if (type != "Compound" && type != "Script")
        return nullptr;
    const nlohmann::json* params = detail::findMember(*found, "params");
    const nlohmann::json* definition = params ? detail::findMember(*params, "definition") : nullptr;
    if (!definition || !definition->is_object() || !definition->contains("vlnode"))
        return nullptr;
    try {
        // The probe holds just the type and the definition, so the description comes from the
        // node's own copy and not from its other settings.
        nlohmann::json probe = {{"type", type}, {"params", {{"definition", *definition}}}};
        nlohmann::json description = describeNode(probe);
        const nlohmann::json* library = detail::findMember(description, "library");
        nlohmann::json entry =
            library && library->is_object() ? *library : nlohmann::json::object();
        // Label and description are set last and replace members of the same name in the library
        // object.
        entry["label"] = detail::textMember(description, "label");
        entry["description"] = detail::textMember(description, "description");
        return entry;
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace velloran::app
