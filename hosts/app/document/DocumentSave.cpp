#include "app/document/GroomDocument.h"

#include "app/document/detail/jsonMembers.h"
#include "app/document/forwardSlashes.h"
#include "file/writeGroomFile.h"
#include "graph/PathResolver.h"
#include "graph/libraryReference.h"
#include "graph/saveCompoundAsNode.h"
#include "graph/writeNodeFile.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace velloran::app {
namespace {

// The folder a saved file's references are made relative to, "/" separated.
std::string saveFolderOf(const std::string& path) {
    std::filesystem::path target(path);
    if (!target.has_parent_path())
        target = std::filesystem::absolute(target);
    return forwardSlashes(target.parent_path().generic_string());
}

// A reference read from a variable's text ("$SHOTS/a.abc") is written back as it was read; any
// other becomes relative to the folder, its stored pair dropped so the writer takes the new text.
void storeRelativeTo(const std::string& folder, std::string& reference, std::string& storedText,
                     std::string& storedResolved) {
    if (!storedResolved.empty() && reference == storedResolved &&
        storedText.find_first_of("$%") != std::string::npos)
        return;
    reference = relativeToSearchPaths(reference, {folder}, true);
    storedText.clear();
    storedResolved.clear();
}

} // namespace

void GroomDocument::save(const std::string& path) {
    if (std::string refused = refusedEdit(); !refused.empty())
        throw std::runtime_error(refused);
    // A drag the preview holds is what the user sees: it goes into the file.
    flushPendingParam();
    GroomFile file = currentFile();
    std::map<std::string, MapCatalogEntry> savedMaps = file.maps;
    const std::string folder = saveFolderOf(path);

    file.cardBake.prefix.clear();
    file.cardBake.strands.clear();
    if (cardBake_ && !cardBake_->prefix.empty()) {
        const CardBakeRef& recorded = scene->file().cardBake;
        file.cardBake.prefix = cardBake_->prefix;
        file.cardBake.strands = cardBake_->strands;
        file.cardBake.storedPrefix = recorded.storedPrefix;
        file.cardBake.storedResolved = recorded.storedResolved;
        storeRelativeTo(folder, file.cardBake.prefix, file.cardBake.storedPrefix,
                        file.cardBake.storedResolved);
    }
    for (auto& [node, cache] : file.simCaches)
        storeRelativeTo(folder, cache.file, cache.storedFile, cache.storedResolved);

    try {
        writeGroomFile(path, file);
    } catch (const std::exception& error) {
        throw std::runtime_error(error.what());
    }

    const bool moved = path != filePath;
    filePath = path;
    modified = false;
    // A drag value not yet recorded is in the file but in no step: no undo comes back to it.
    savedSerial_ = unrecordedParamWrite_ ? std::nullopt : std::optional(historySerial());
    mapRecords_ = std::move(savedMaps);
    if (!moved)
        return;
    std::vector<std::string> folders{folder};
    const GroomFile& opened = scene->file();
    if (!opened.baseDir.empty())
        folders.push_back(opened.baseDir);
    folders.insert(folders.end(), opened.searchPaths.begin(), opened.searchPaths.end());
    session().setPathResolver(searchPathResolver(std::move(folders)));
    texturePaints.clear();
}

std::string GroomDocument::saveLibraryNode(const std::string& name, const nlohmann::json& header,
                                           std::string* writtenPath) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    if (!node(name))
        return "no node '" + name + "'";
    std::string id;
    try {
        std::string text = saveCompoundAsNode(
            graphJson.dump(), name, header.is_null() ? std::string() : header.dump(), scalpSize());
        std::string written = writeNodeFile(text, "");
        if (writtenPath)
            *writtenPath = written;
        id = detail::textMember(nlohmann::json::parse(text), "id");
    } catch (const std::exception& error) {
        return error.what();
    }
    refreshLibraryCatalog();
    std::string message = updateLibraryNode(name, id);
    if (message.find("has the library's copy already") != std::string::npos)
        return {};
    return message;
}

std::string GroomDocument::saveScriptNode(const std::string& name, bool asNew,
                                          std::string* writtenPath) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    const nlohmann::json* script = node(name);
    if (!script || detail::textMember(*script, "type") != "Script")
        return name + " is not a script node";
    const nlohmann::json* params = detail::findMember(*script, "params");
    const nlohmann::json* stored = params ? detail::findMember(*params, "definition") : nullptr;
    nlohmann::json definition = stored && stored->is_object() ? *stored : nlohmann::json::object();
    const std::string id = detail::textMember(definition, "id");
    std::optional<LibraryNode> known = findLibraryNode(id);

    if (asNew) {
        if (known)
            return "the library has a node " + id + " already: give the new node another id";
        definition["version"] = 1;
    } else if (known) {
        const nlohmann::json* version = detail::findMember(definition, "version");
        int own = version && version->is_number_integer() ? version->get<int>() : 1;
        definition["version"] = std::max(own, known->version + 1);
    }

    try {
        std::string written = writeNodeFile(definition.dump(2), "");
        if (writtenPath)
            *writtenPath = written;
    } catch (const std::exception& error) {
        return error.what();
    }
    refreshLibraryCatalog();
    script = node(name);
    params = script ? detail::findMember(*script, "params") : nullptr;
    stored = params ? detail::findMember(*params, "definition") : nullptr;
    if (stored && *stored == definition)
        return {};
    return setScriptDefinition(name, definition);
}

} // namespace velloran::app
