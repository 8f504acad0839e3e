/*
 * Lists, finds, saves and deletes card map presets kept as JSON files, together with the built-in
 * ones. cardMapPresets is the core: it walks the folders from cardPresetFolders, parses each .json
 * file and keeps the first preset of a name, and the functions for finding, saving, deleting and
 * host JSON use its list. That list isn't cached, so each call reads the folders again and sees
 * files changed in between. Saving and deleting work only in the user folder, though the list
 * covers the other search folders too.
 */
#include "cards/cardMapPresetFiles.h"

#include "cards/builtinCardMapPresets.h"
#include "cards/cardMapPresetText.h"
#include "graph/PathResolver.h"
#include "strands/asciiText.h"
#include "strands/replaceFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

namespace velloran {
namespace {

namespace fs = std::filesystem;

std::string slashed(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string lowerName(const std::string& name) { return toLowerAscii(trimBlanks(name)); }

std::vector<fs::path> presetFilesIn(const std::string& folder) {
    std::vector<fs::path> paths;
    std::error_code error;
    // The error_code overloads report failure instead of throwing: a missing folder gives no
    // paths, and an error part way ends the walk with the paths found so far.
    for (fs::directory_iterator it(fs::path(folder), error), end; !error && it != end;
         it.increment(error))
        if (toLowerAscii(it->path().extension().string()) == ".json")
            paths.push_back(it->path());
    // Directory order is unspecified. Sorting fixes which of two files with the same preset name
    // is read first and therefore wins.
    std::sort(paths.begin(), paths.end(),
              [](const fs::path& a, const fs::path& b) { return a.u16string() < b.u16string(); });
    return paths;
}

// Failure to open or parse becomes nullopt, so one broken file drops out without hiding the rest
// of the folder.
std::optional<CardMapPreset> readPresetFile(const fs::path& path) {
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return std::nullopt;
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        if (in.bad())
            return std::nullopt;
        CardMapPreset preset = parseCardMapPreset(text);
        preset.path = slashed(path.string());
        return preset;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool inFolder(const CardMapPreset& preset, const std::string& folder) {
    return fs::path(preset.path).parent_path().lexically_normal() ==
           fs::path(folder).lexically_normal();
}

// Goes by the name inside the file, not the file's own name, so a preset file renamed by hand is
// still found. The caller passes lower already trimmed and lower-cased.
bool isUserFile(const CardMapPreset& preset, const std::string& lower, const std::string& folder) {
    return !preset.builtin && lowerName(preset.name) == lower && inFolder(preset, folder);
}

} // namespace

std::string userCardPresetFolder() {
    if (const std::optional<std::string> own = environmentVariable("VELLORAN_USER_CARD_PRESETS");
        own && !own->empty())
        return *own;
    const std::string profile = userProfileFolder();
    if (profile.empty())
        return {};
    return slashed((fs::path(profile) / "Documents" / "Velloran" / "card_presets").string());
}

std::vector<std::string> cardPresetFolders() {
    std::vector<std::string> folders;
    if (const std::optional<std::string> list = environmentVariable("VELLORAN_CARD_PRESET_PATH")) {
        std::size_t from = 0;
        // find returns npos after the last ';' and min turns that into the length. "a;;b" yields
        // "a" from 0, an empty entry from 2 that is dropped, and "b" from 3; then from is 5, past
        // the length 4, and the loop ends.
        while (from <= list->size()) {
            const std::size_t end = std::min(list->find(';', from), list->size());
            if (std::string entry =
                    std::string(trimBlanks(std::string_view(*list).substr(from, end - from)));
                !entry.empty())
                folders.push_back(std::move(entry));
            from = end + 1;
        }
    }
    // Last in the search order, so a preset in a listed folder wins over one of the same name in
    // the user folder.
    if (std::string user = userCardPresetFolder(); !user.empty())
        folders.push_back(std::move(user));
    return folders;
}

std::string cardPresetFileName(const std::string& name) {
    std::string file = std::string(trimBlanks(name));
    for (char& c : file) {
        // Where char is signed, bytes from 0x80 up are negative and would fail the >= 0x80 test;
        // the cast lets UTF-8 letters through. A dot isn't kept, so "Hair v1.2" becomes "Hair
        // v1_2.json".
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                          (byte >= '0' && byte <= '9') || byte >= 0x80 ||
                          std::string_view(" ()-_").find(c) != std::string_view::npos;
        if (!kept)
            c = '_';
    }
    return file + ".json";
}

std::vector<CardMapPreset> cardMapPresets() {
    std::vector<CardMapPreset> presets = builtinCardMapPresets();
    // Holds lower-cased names and starts with the built-in ones, so no file can replace a built-in
    // preset.
    std::set<std::string> taken;
    for (const CardMapPreset& preset : presets)
        taken.insert(toLowerAscii(preset.name));
    std::vector<CardMapPreset> fromFiles;
    for (const std::string& folder : cardPresetFolders())
        for (const fs::path& path : presetFilesIn(folder)) {
            std::optional<CardMapPreset> preset = readPresetFile(path);
            // insert both tests and reserves the name, and runs only for a preset that parsed, so
            // a broken file can't block a good one further on.
            if (preset && taken.insert(toLowerAscii(preset->name)).second)
                fromFiles.push_back(std::move(*preset));
        }
    // Sorted only after all folders are read, because the order of reading decides which duplicate
    // survives. The built-ins aren't part of this sort and keep their own order in front.
    std::stable_sort(fromFiles.begin(), fromFiles.end(),
                     [](const CardMapPreset& a, const CardMapPreset& b) {
                         return toLowerAscii(a.name) < toLowerAscii(b.name);
                     });
    presets.insert(presets.end(), std::make_move_iterator(fromFiles.begin()),
                   std::make_move_iterator(fromFiles.end()));
    return presets;
}

std::optional<CardMapPreset> findCardMapPreset(const std::string& name) {
    std::vector<CardMapPreset> presets = cardMapPresets();
    // The list is this call's own copy, so the match can be moved out of it.
    for (CardMapPreset& preset : presets)
        if (preset.name == name)
            return std::move(preset);
    // The second pass lets "  unreal (PACKED) " find "Unreal (packed)".
    const std::string lower = lowerName(name);
    for (CardMapPreset& preset : presets)
        if (toLowerAscii(preset.name) == lower)
            return std::move(preset);
    return std::nullopt;
}

// Every check on the name, the content and the folder comes before the first change on disk. Then
// the older files are noted, the new one is written, and only after that are the old ones removed,
// so a throw on the way loses no preset.
std::string saveCardMapPreset(const CardMapPreset& preset) {
    CardMapPreset copy = preset;
    copy.name = std::string(trimBlanks(preset.name));
    copy.builtin = false;
    const std::string lower = toLowerAscii(copy.name);
    // cardMapPresets gives built-in names priority, so a file saved under one would never be
    // listed.
    for (const CardMapPreset& builtin : builtinCardMapPresets())
        if (toLowerAscii(builtin.name) == lower)
            throw std::runtime_error("'" + copy.name +
                                     "' is a built-in preset: save it under another name");
    if (lower == "custom")
        throw std::runtime_error("'Custom' is the panel's own: save the preset under another name");
    // Checks the copy, so the name is judged as it will be written, already trimmed; an empty
    // result means no problem.
    if (const std::string problem = validateCardMapPreset(copy); !problem.empty())
        throw std::runtime_error(problem);
    const std::string folder = userCardPresetFolder();
    if (folder.empty())
        throw std::runtime_error("no user folder to save card presets in (no home folder)");
    // Failure to create the folder isn't reported at this point; the write below then fails and
    // its message names the target.
    std::error_code ignored;
    fs::create_directories(fs::path(folder), ignored);
    // A preset of this name may sit in a file called something else: saving "Hair" after "hair"
    // writes Hair.json, and a hair.json left behind would still claim the same name.
    std::vector<fs::path> older;
    for (const CardMapPreset& listed : cardMapPresets())
        if (isUserFile(listed, lower, folder))
            older.emplace_back(listed.path);

    // Written beside the target and moved over it, so a failed write keeps the old file.
    const fs::path target = fs::path(folder) / cardPresetFileName(copy.name);
    const std::string targetText = slashed(target.string());
    try {
        writeFileReplacing(target,
                           [&](std::ostream& out) { out << cardMapPresetJson(copy) << '\n'; });
    } catch (const std::runtime_error&) {
        throw std::runtime_error("can't write " + targetText);
    }
    // Where the file system ignores case, hair.json and Hair.json are one file, and removing the
    // old path would delete what was just written. equivalent asks the disk instead of comparing
    // the text.
    for (const fs::path& path : older)
        if (!fs::equivalent(path, target, ignored))
            fs::remove(path, ignored);
    return targetText;
}

// Returns false when there is no user folder, when the name is a built-in's, since isUserFile
// refuses those, and when the removal itself fails.
bool deleteCardMapPreset(const std::string& name) {
    const std::string folder = userCardPresetFolder();
    if (folder.empty())
        return false;
    const std::string lower = lowerName(name);
    bool removed = false;
    for (const CardMapPreset& listed : cardMapPresets()) {
        std::error_code ignored;
        // isUserFile is tested first, so remove is reached only for files of the user folder.
        if (isUserFile(listed, lower, folder) && fs::remove(fs::path(listed.path), ignored))
            removed = true;
    }
    return removed;
}

std::string cardMapPresetsJson() {
    nlohmann::json list = nlohmann::json::array();
    for (const CardMapPreset& preset : cardMapPresets()) {
        // Starts from the same text that saving writes, so hosts see the fields as the file format
        // has them; description, builtin and path are then set from the preset itself.
        nlohmann::json object = nlohmann::json::parse(cardMapPresetJson(preset));
        object["description"] = preset.description;
        object["builtin"] = preset.builtin;
        object["path"] = preset.path;
        // Writes out the default, so a host finds "colorSpace" in each file entry and needs no
        // rule of its own for a missing one.
        for (nlohmann::json& file : object["files"])
            if (!file.contains("colorSpace"))
                file["colorSpace"] = "auto";
        list.push_back(std::move(object));
    }
    return list.dump();
}

} // namespace velloran
