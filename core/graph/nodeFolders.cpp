/*
 * Gathers the folders searched for node files from environment variables, the user profile and the
 * document folder. The order of the pushes is the search order, and this code keeps nothing
 * between calls.
 */
#include "graph/nodeFolders.h"

#include "graph/NodeLibraryCache.h"
#include "graph/PathResolver.h"
#include "strands/asciiText.h"

#include <algorithm>

namespace velloran {

std::vector<std::string> nodeFolders() {
    std::vector<std::string> folders;
    const std::string path = environmentVariable("VELLORAN_NODE_PATH").value_or(std::string());
    std::size_t begin = 0;
    // The bound is inclusive and a missing ";" is clamped to the size, so the last piece ends the
    // loop; npos + 1 would wrap to 0. "a;;b" gives "a", an empty piece that is dropped, "b", then
    // begin 5 > 4.
    while (begin <= path.size()) {
        const std::size_t end = std::min(path.find(';', begin), path.size());
        std::string piece = std::string(trimBlanks(path.substr(begin, end - begin)));
        if (!piece.empty())
            folders.push_back(std::move(piece));
        begin = end + 1;
    }
    if (std::string user = userNodeFolder(); !user.empty())
        folders.push_back(std::move(user));
    if (std::string document = nodeLibraryDocumentFolder(); !document.empty())
        folders.push_back(std::move(document));
    return folders;
}

std::string userNodeFolder() {
    if (std::optional<std::string> folder = environmentVariable("VELLORAN_USER_NODES");
        folder && !folder->empty())
        return *folder;
    std::string profile = userProfileFolder();
    if (profile.empty())
        return {};
    std::replace(profile.begin(), profile.end(), '\\', '/');
    if (profile.back() != '/')
        profile += '/';
    return profile + "Documents/Velloran/nodes";
}

} // namespace velloran
