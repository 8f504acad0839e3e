/*
 * Builds the folder list in which a groom's file references are looked up, and limits the up axis
 * to its two exact spellings.
 */
#include "file/GroomFile.h"

#include "file/GroomFileError.h"
#include "graph/PathResolver.h"

namespace velloran {

std::string GroomFile::resolvePath(const std::string& reference, const std::string& folder) const {
    if (reference.empty())
        return {};
    std::vector<std::string> folders;
    folders.reserve(searchPaths.size() + 1);
    // `folder` replaces baseDir rather than preceding it; whichever is used goes in front of
    // searchPaths.
    if (!folder.empty())
        folders.push_back(folder);
    else if (!baseDir.empty())
        folders.push_back(baseDir);
    folders.insert(folders.end(), searchPaths.begin(), searchPaths.end());
    return resolvePathIn(reference, std::move(folders));
}

std::string validateUpAxis(const std::string& axis) {
    if (axis == "Y" || axis == "Z")
        return axis;
    throw GroomFileError("groom file: upAxis is \"Y\" or \"Z\", not \"" + axis + "\"");
}

} // namespace velloran
