/*
 * Decides where presets are looked for and turns a preset name into a file path. The order of the
 * list from presetFolders is the search order: presetFilePath stops at the first folder that has
 * the file, so folders from the environment variable come before the user's and the built-in one.
 * userPresetFolder only works out a path and does not check that the folder exists.
 */
#include "presets/presetFolders.h"

#include "graph/PathResolver.h"
#include "presets/detail/forwardSlashes.h"
#include "presets/presetNames.h"
#include "strands/utf8Path.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace velloran {

std::vector<std::string> presetFolders(const std::string& userFolder,
                                       const std::string& builtInFolder) {
    std::vector<std::string> folders;
    if (const std::optional<std::string> path = environmentVariable("VELLORAN_PRESET_PATH")) {
        std::size_t start = 0;
        // With "a;;b" the pieces are [0,1), the empty [2,2), which is dropped, and [3,4). The last
        // piece sets `start` to size + 1, which ends the loop.
        while (start <= path->size()) {
            std::size_t end = path->find(';', start);
            if (end == std::string::npos)
                end = path->size();
            if (end > start)
                folders.push_back(path->substr(start, end - start));
            start = end + 1;
        }
    }
    for (const std::string* folder : {&userFolder, &builtInFolder})
        if (!folder->empty())
            folders.push_back(*folder);
    return folders;
}

std::string userPresetFolder() {
    if (std::optional<std::string> folder = environmentVariable("VELLORAN_USER_PRESETS");
        folder && !folder->empty())
        return *folder;
    const std::string profile = userProfileFolder();
    if (profile.empty())
        return {};
    return detail::forwardSlashes(profile + "/Documents/maya/velloran/presets");
}

std::string presetFilePath(const std::string& name, const std::vector<std::string>& folders) {
    // The check comes before a path is built, since a name with a separator could lead out of the
    // folder.
    if (!checkPresetName(name).empty())
        return {};
    for (const std::string& folder : folders) {
        const std::filesystem::path candidate = pathFromUtf8(folder) / pathFromUtf8(name + ".json");
        // The error_code overload makes a missing or unreadable folder count as not having the
        // file, so the search goes on instead of throwing.
        std::error_code error;
        if (std::filesystem::is_regular_file(std::filesystem::status(candidate, error)))
            return detail::forwardSlashes(utf8FromPath(candidate));
    }
    return {};
}

} // namespace velloran
