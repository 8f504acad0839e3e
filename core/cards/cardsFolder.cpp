/*
 * Builds and takes apart the file paths of a card bake and the manifest text that lists them.
 * Nearly everything here is plain text work; cardMapsExist is the one that asks whether files are
 * there. A manifest from cardsManifest can be read back by cardsFolderFromManifest, which recovers
 * the prefix from the Color entry, and relocateCardsManifest relies on that prefix to swap in
 * another.
 */
#include "cards/cardsFolder.h"

#include "images/detail/filePath.h"
#include "strands/CardRecords.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

namespace velloran {

namespace {

std::string forwardSlashes(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

bool startsWith(const std::string& text, const std::string& start) {
    // A text shorter than `start` compares as different, so no length check is needed.
    return text.compare(0, start.size(), start) == 0;
}

bool fileEntryExists(const std::string& path) {
    // With an error code, exists returns false on a failure such as a denied folder instead of
    // throwing.
    std::error_code ignored;
    return std::filesystem::exists(detail::filePath(path), ignored);
}

} // namespace

const std::vector<std::string>& cardMapNames() {
    static const std::vector<std::string> names{"Depth",     "Coverage", "Tangent",
                                                "Attribute", "Color",    "AO"};
    return names;
}

const std::vector<std::string>& cardBakeFileNames() {
    // Built from cardMapNames, so a map added there shows up here too, still ahead of Atlas.json.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> files;
        for (const std::string& name : cardMapNames())
            files.push_back(name + ".tga");
        files.emplace_back("Atlas.json");
        return files;
    }();
    return names;
}

std::string atlasPath(const std::string& prefix) { return prefix + "Atlas.json"; }

std::string cardMapFileName(const std::string& prefix, const std::string& mapName) {
    return prefix + mapName + ".tga";
}

std::vector<std::string> cardMapFilePaths(const std::string& prefix) {
    std::vector<std::string> paths;
    for (const std::string& name : cardMapNames())
        paths.push_back(cardMapFileName(prefix, name));
    return paths;
}

std::vector<std::string> cardMapPaths(const std::string& prefix) {
    std::vector<std::string> paths;
    for (const std::string& name : cardBakeFileNames())
        paths.push_back(prefix + name);
    return paths;
}

bool cardMapsExist(const std::string& prefix) {
    // Atlas.json and the Color map stand for the whole bake; the other maps are not looked for.
    return !prefix.empty() && fileEntryExists(atlasPath(prefix)) &&
           fileEntryExists(cardMapFileName(prefix, "Color"));
}

// "C:\grooms\fox.json" gives "C:/grooms/fox_cards/fox_", and a bare "fox.json" gives the relative
// "fox_cards/fox_".
std::string cardsFolderFor(const std::string& documentPath) {
    // Windows paths split at '\' on every platform.
    const std::filesystem::path document = detail::filePath(forwardSlashes(documentPath));
    const std::string stem = detail::utf8Text(document.stem());
    const std::filesystem::path prefix =
        document.parent_path() / detail::filePath(stem + "_cards/" + stem + "_");
    // Joining paths inserts '\' on Windows, so the separators are turned once more.
    return forwardSlashes(detail::utf8Text(prefix));
}

std::string cardsPath(const std::string& folder, const std::string& name) {
    std::string prefix = forwardSlashes(folder);
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    return prefix + name + "_";
}

std::string cardsManifest(const std::string& prefix, const std::string& signature, int32_t bake) {
    std::string manifest = "Color=" + cardMapFileName(prefix, "Color") +
                           ";Coverage=" + cardMapFileName(prefix, "Coverage") +
                           ";AO=" + cardMapFileName(prefix, "AO") + ";Atlas=" + atlasPath(prefix);
    if (!signature.empty())
        manifest += ";Strands=" + signature;
    return manifest + ";Bake=" + std::to_string(bake);
}

std::string cardsFolderFromManifest(const std::string& manifest) {
    const std::map<std::string, std::string> entries = parseCardMaps(manifest);
    const auto color = entries.find("Color");
    const std::string suffix = "Color.tga";
    // The length test comes first because the subtraction after it would wrap around for a value
    // shorter than "Color.tga". A value of exactly "Color.tga" has an empty prefix, which callers
    // can't tell from a missing entry.
    if (color == entries.end() || color->second.size() < suffix.size() ||
        color->second.compare(color->second.size() - suffix.size(), suffix.size(), suffix) != 0)
        return {};
    return color->second.substr(0, color->second.size() - suffix.size());
}

std::string relocateCardsManifest(const std::string& manifest, const std::string& prefix) {
    const std::string old = cardsFolderFromManifest(manifest);
    if (old.empty())
        return manifest;
    // Both the old prefix and the values are compared with '/' so that mixed separators still
    // match. The replacement is one character for one, so lengths stay the same.
    const std::string oldPrefix = forwardSlashes(old);
    static const std::array<std::string, 4> moved{"Color", "Coverage", "AO", "Atlas"};
    std::string result;
    std::size_t start = 0;
    while (start <= manifest.size()) {
        // For the last piece find gives npos, which min turns into the text's size; `start` then
        // lands one past it and ends the loop.
        const std::size_t end = std::min(manifest.find(';', start), manifest.size());
        std::string piece = manifest.substr(start, end - start);
        start = end + 1;
        if (piece.empty())
            continue;
        const std::size_t equals = piece.find('=');
        if (equals != std::string::npos) {
            const std::string key = piece.substr(0, equals);
            // Only the first '=' splits, so a value may contain more. Moving from "a/fox_" to
            // "b/cat_" turns "a/fox_AO.tga" into "b/cat_AO.tga"; a piece that doesn't match keeps
            // its original text, backslashes included.
            const std::string value = forwardSlashes(piece.substr(equals + 1));
            if (std::find(moved.begin(), moved.end(), key) != moved.end() &&
                startsWith(value, oldPrefix))
                piece = key + "=" + prefix + value.substr(oldPrefix.size());
        }
        if (!result.empty())
            result += ';';
        result += piece;
    }
    return result;
}

} // namespace velloran
