#include "presets/listPresetFiles.h"

#include "graph/parsePresetObject.h"
#include "presets/detail/asciiText.h"
#include "presets/presetNames.h"
#include "strands/readTextFile.h"
#include "strands/utf8Path.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <filesystem>
#include <map>
#include <system_error>

namespace velloran {

namespace fs = std::filesystem;

namespace {

// Records each ".json" regular file of the folder whose stem no earlier file had.
void collectPresetFiles(const std::string& folder, std::map<std::string, std::string>& found) {
    const fs::path directory = pathFromUtf8(folder);
    std::error_code error;
    if (!fs::is_directory(fs::status(directory, error)))
        return;
    fs::directory_iterator entries(directory, error);
    if (error)
        return;
    // Stepping throws: a folder that fails half-way must not give a silently short catalogue.
    for (; entries != fs::directory_iterator(); ++entries) {
        const fs::path& path = entries->path();
        std::error_code statusError;
        if (!fs::is_regular_file(fs::status(path, statusError)) || path.extension() != ".json")
            continue;
        found.try_emplace(utf8FromPath(path.stem()), detail::forwardSlashes(utf8FromPath(path)));
    }
}

// The about member's text of that key, trimmed, into `field` when it is a non-blank text.
void takeAboutText(const nlohmann::ordered_json& about, const char* key, std::string& field) {
    const auto it = about.find(key);
    if (it == about.end() || !it->is_string())
        return;
    const std::string_view text = detail::trimBlanks(it->get_ref<const std::string&>());
    if (!text.empty())
        field = std::string(text);
}

} // namespace

std::vector<PresetEntry> listPresetFiles(const std::vector<std::string>& folders) {
    std::map<std::string, std::string> found; // ordered by name in byte order
    for (const std::string& folder : folders)
        collectPresetFiles(folder, found);
    std::vector<PresetEntry> catalogue;
    catalogue.reserve(found.size());
    for (const auto& [name, path] : found)
        catalogue.push_back(readPresetEntry(name, path));
    return catalogue;
}

PresetEntry readPresetEntry(const std::string& name, const std::string& path) {
    PresetEntry entry{name, presetTitle(name), {}, {}, path};
    nlohmann::ordered_json preset;
    try {
        preset = parsePresetObject(readTextFile(path));
    } catch (const std::exception& error) {
        entry.description = std::string("Cannot be read: ") + error.what();
        return entry;
    }
    const auto about = preset.find("about");
    if (about == preset.end() || !about->is_object())
        return entry;
    takeAboutText(*about, "title", entry.title);
    takeAboutText(*about, "description", entry.description);
    takeAboutText(*about, "category", entry.category);
    return entry;
}

} // namespace velloran
