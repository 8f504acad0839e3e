/*
 * Derives a hash for a texture path from file size, write time and name, without opening the
 * file's contents. A path that names a UDIM set is hashed over all its readable tiles, any other
 * path over its one file. While a TextureHashScope is open, results are kept in a map private to
 * the thread.
 */
#include "images/textureHash.h"

#include "images/detail/filePath.h"
#include "images/udimTiles.h"
#include "strands/hash.h"

#include <filesystem>
#include <system_error>
#include <unordered_map>

namespace velloran {

namespace {

using HashMemo = std::unordered_map<std::string, uint64_t>;

// Null when no scope is open on this thread. The outermost scope owns the map.
thread_local HashMemo* threadMemo = nullptr;

// The tiles present, each by number and identity; 0 when no tile can be read.
uint64_t udimSetHash(const std::string& pattern) {
    const std::array<std::string, 100> listed = detail::listUdimTiles(pattern);
    uint64_t seed = 0;
    // Going by tile number keeps the result independent of the order in which the folder lists its
    // files.
    for (int n = 1001; n <= 1100; ++n) {
        const std::string& name = listed[static_cast<std::size_t>(n - 1001)];
        if (name.empty())
            continue;
        const uint64_t f = fileIdentityHash(detail::udimTileFile(pattern, n, name));
        if (f != 0)
            seed = hashCombine(hashCombine(seed, static_cast<uint64_t>(n)), f);
    }
    return seed;
}

uint64_t computeTextureHash(const std::string& path) {
    const std::string pattern = udimPattern(path);
    const uint64_t id = pattern.empty() ? fileIdentityHash(path) : udimSetHash(pattern);
    if (id == 0)
        return 0;
    // Two tiles of one set share a pattern and so give the same hash. Mixing in the name separates
    // files of equal size and time.
    const uint64_t h = hashString(id, pattern.empty() ? path : pattern);
    return h == 0 ? 1 : h; // 0 always means missing
}

} // namespace

uint64_t fileIdentityHash(const std::string& path) {
    const std::filesystem::path file = detail::filePath(path);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error)
        return 0;
    const std::filesystem::file_time_type time = std::filesystem::last_write_time(file, error);
    if (error)
        return 0;
    return hashCombine(hashMix(static_cast<uint64_t>(size)),
                       static_cast<uint64_t>(time.time_since_epoch().count()));
}

uint64_t textureHash(const std::string& path) {
    HashMemo* memo = threadMemo;
    if (memo != nullptr)
        if (const auto found = memo->find(path); found != memo->end())
            return found->second;
    const uint64_t h = computeTextureHash(path);
    // A 0 is remembered too, so a file created during the scope still counts as missing until the
    // scope ends.
    if (memo != nullptr)
        memo->emplace(path, h);
    return h;
}

TextureHashScope::TextureHashScope() {
    // Only the scope that made the map deletes it, so scopes must close on the thread that opened
    // them, innermost first.
    if (threadMemo == nullptr) {
        threadMemo = new HashMemo;
        owns_ = true;
    }
}

TextureHashScope::~TextureHashScope() {
    if (owns_) {
        delete threadMemo;
        threadMemo = nullptr;
    }
}

} // namespace velloran
