/*
 * Recognises file names that belong to a UDIM set and finds the set's tiles on disk. A path is
 * first normalised to a pattern holding one spelling of the placeholder, and the other functions
 * work from that pattern. Tiles are found by listing the folder once and comparing names without
 * regard to ASCII case, or by asking for each exact name when a listing cannot serve. Results are
 * arrays of 100 slots, where slot 0 is tile 1001 and slot 99 is tile 1100.
 */
#include "images/udimTiles.h"

#include "images/detail/filePath.h"
#include "strands/asciiText.h"

#include <filesystem>
#include <system_error>

namespace velloran {

namespace {

constexpr std::string_view placeholder = "<UDIM>";
constexpr int firstTile = 1001;
constexpr int lastTile = 1100;

std::size_t fileNameStart(const std::string& path) {
    // Both slashes count as separators on each platform. Without one the whole path is the file
    // name.
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? 0 : separator + 1;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isTileSeparator(char c) { return c == '-' || c == '.' || c == '_'; }

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

// The tile number of four ASCII digits, or 0 when they are not digits or out of range.
int tileNumber(std::string_view digits) {
    int n = 0;
    for (const char c : digits) {
        if (!isDigit(c))
            return 0;
        // "1012" builds up as 1, 10, 101, 1012. "0999" passes the digit test but is out of range
        // and gives 0.
        n = n * 10 + (c - '0');
    }
    return n >= firstTile && n <= lastTile ? n : 0;
}

bool exists(const std::string& path) {
    std::error_code error;
    // The link itself is examined, not its target, so a dangling link counts as existing. A failed
    // query counts as absent.
    return std::filesystem::exists(std::filesystem::symlink_status(detail::filePath(path), error));
}

// Each tile whose exact name exists, for patterns the folder listing cannot serve.
std::array<std::string, 100> tilesByName(const std::string& pattern) {
    std::array<std::string, 100> tiles;
    for (int n = firstTile; n <= lastTile; ++n)
        if (std::string path = udimTilePath(pattern, n); exists(path))
            tiles[static_cast<std::size_t>(n - firstTile)] = std::move(path);
    return tiles;
}

} // namespace

std::string udimPattern(const std::string& path) {
    const std::size_t nameStart = fileNameStart(path);
    const std::string directory = path.substr(0, nameStart);
    std::string name = path.substr(nameStart);
    // Tokens are tried in this order, so "<UDIM>" wins over an earlier "%(UDIM)d" in the same
    // name. Folder names are not searched.
    for (const std::string_view token : {"<UDIM>", "<udim>", "%(UDIM)d"}) {
        const std::size_t at = name.find(token);
        if (at != std::string::npos)
            return directory + name.replace(at, token.size(), placeholder);
    }
    // Writing the bound as i + 4 avoids unsigned wrap-around for names shorter than four
    // characters.
    for (std::size_t i = 0; i + 4 <= name.size(); ++i) {
        const int n = tileNumber(std::string_view(name).substr(i, 4));
        // The four digits must stand alone: "hair.1001.png" qualifies at i = 5, while in
        // "v11001.png" the 1001 follows another digit and is passed over.
        if (n == 0 || (i > 0 && !isTileSeparator(name[i - 1])) ||
            (i + 4 < name.size() && !isTileSeparator(name[i + 4])))
            continue;
        std::string candidate =
            directory + name.substr(0, i) + std::string(placeholder) + name.substr(i + 4);
        const std::array<bool, 100> tiles = findUdimTiles(candidate);
        // One numbered file alone is not a set, since its number may mean something else. Another
        // tile has to exist.
        for (int other = firstTile; other <= lastTile; ++other)
            if (other != n && tiles[static_cast<std::size_t>(other - firstTile)])
                return candidate;
        // The first number that stands alone decides. Later ones in the name are not tried.
        return {};
    }
    return {};
}

std::string udimTilePath(const std::string& pattern, int tile) {
    const std::size_t at = pattern.find(placeholder);
    if (at == std::string::npos)
        return pattern;
    std::string path = pattern;
    return path.replace(at, placeholder.size(), std::to_string(tile));
}

std::array<bool, 100> findUdimTiles(const std::string& pattern) {
    const std::array<std::string, 100> tiles = detail::listUdimTiles(pattern);
    std::array<bool, 100> found{};
    for (std::size_t i = 0; i < tiles.size(); ++i)
        found[i] = !tiles[i].empty();
    return found;
}

namespace detail {

std::array<std::string, 100> listUdimTiles(const std::string& pattern) {
    const std::size_t nameStart = fileNameStart(pattern);
    const std::size_t at = pattern.find(placeholder);
    // A placeholder in a folder name would mean a different folder for each tile, which one
    // listing cannot cover.
    if (at == std::string::npos || at < nameStart)
        return tilesByName(pattern);
    const std::string_view prefix = std::string_view(pattern).substr(nameStart, at - nameStart);
    const std::string_view suffix = std::string_view(pattern).substr(at + placeholder.size());
    // The current folder is listed as ".", but the results keep the pattern's own folder part,
    // here empty.
    const std::string directory = nameStart == 0 ? std::string(".") : pattern.substr(0, nameStart);
    std::array<std::string, 100> tiles;
    std::error_code error;
    std::filesystem::directory_iterator entry(filePath(directory), error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::string name = utf8Text(entry->path().filename());
        // The length test comes first: it makes both substr calls valid and leaves exactly four
        // characters for the number. For "hair.<UDIM>.png" that is 5 + 4 + 4 = 13.
        if (name.size() != prefix.size() + 4 + suffix.size() ||
            !equalIgnoringAsciiCase(std::string_view(name).substr(0, prefix.size()), prefix) ||
            !equalIgnoringAsciiCase(std::string_view(name).substr(prefix.size() + 4), suffix))
            continue;
        const int n = tileNumber(std::string_view(name).substr(prefix.size(), 4));
        if (n == 0)
            continue;
        std::string& tile = tiles[static_cast<std::size_t>(n - firstTile)];
        // When names differ only in case, the first one listed is kept, and folder order is not
        // defined.
        if (tile.empty())
            tile = pattern.substr(0, nameStart) + name;
    }
    // A listing that fails midway is dropped whole, so a partial set is not returned.
    if (error)
        return tilesByName(pattern);
    return tiles;
}

std::string udimTileFile(const std::string& pattern, int tile, const std::string& listed) {
    std::string exact = udimTilePath(pattern, tile);
    return exists(exact) ? exact : listed;
}

std::string udimTileFile(const std::string& pattern, int tile) {
    // This guard also keeps the array index below in range.
    if (tile < firstTile || tile > lastTile)
        return {};
    // Trying the exact name first saves a folder listing in the common case.
    if (std::string exact = udimTilePath(pattern, tile); exists(exact))
        return exact;
    return listUdimTiles(pattern)[static_cast<std::size_t>(tile - firstTile)];
}

} // namespace detail
} // namespace velloran
