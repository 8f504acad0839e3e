/*
 * Splits a path into folder, stem and extension, then swaps the old map name at the stem's end for
 * the new one. The whole stem is tried first, then the stem without its copy number.
 */
#include "fields/renamedTexturePath.h"

#include <algorithm>

namespace velloran {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The stem without a copy number "_<digits>"; the stem itself when it has none.
std::string withoutCopyNumber(const std::string& stem) {
    const std::size_t underscore = stem.rfind('_');
    if (underscore == std::string::npos || underscore + 1 == stem.size())
        return stem;
    const bool digits = std::all_of(stem.begin() + static_cast<std::ptrdiff_t>(underscore) + 1,
                                    stem.end(), isDigit);
    return digits ? stem.substr(0, underscore) : stem;
}

bool namedAfter(const std::string& candidate, const std::string& oldName) {
    if (candidate == oldName)
        return true;
    // The 2 asks for an underscore and at least one character before it: for "mask", "head_mask"
    // matches but "_mask" does not.
    return candidate.size() >= oldName.size() + 2 && candidate.ends_with(oldName) &&
           candidate[candidate.size() - oldName.size() - 1] == '_';
}

} // namespace

std::string renamedTexturePath(const std::string& path, const std::string& oldName,
                               const std::string& newName) {
    if (path.empty() || oldName.empty())
        return {};
    std::string normal = path;
    std::replace(normal.begin(), normal.end(), '\\', '/');
    const std::size_t slash = normal.rfind('/');
    const std::size_t fileStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string dir = normal.substr(0, fileStart);
    const std::string file = normal.substr(fileStart);
    const std::size_t dot = file.rfind('.');
    const std::string stem = file.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : file.substr(dot);
    // Whole stem first, so a map itself named "fur_2" still matches. With "mask" renamed to "fur",
    // "tex/head_mask_3.png" matches on its second candidate and gives "tex/head_fur.png", without
    // the copy number.
    for (const std::string& candidate : {stem, withoutCopyNumber(stem)})
        if (namedAfter(candidate, oldName))
            return dir + candidate.substr(0, candidate.size() - oldName.size()) + newName + ext;
    return {};
}

} // namespace velloran
