#pragma once

#include "images/Texture.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace velloran {

// Decoded textures by name, each valid for the textureHash it was loaded under, bounded in
// bytes and trimmed least recently used first. Every operation locks the cache; no file is
// read under the lock. The process has one, from textureCache().
class TextureCache {
public:
    // budget gives the byte bound, asked on the first insertion that leaves two entries.
    explicit TextureCache(uint64_t (*budget)());

    // The texture cached under key for this hash (then the most recently used), or null; an
    // entry of another hash is stale and dropped.
    std::shared_ptr<const Texture> find(const std::string& key, uint64_t hash);

    // Caches the texture as the most recently used, replacing the key's entry, then evicts
    // the least recently used while the bytes pass the budget; the new entry always stays.
    void insert(const std::string& key, uint64_t hash, std::shared_ptr<const Texture> texture);

    // Empties the cache; the textures are released after the lock.
    void clear();

    // Texture::bytes summed over the entries.
    uint64_t bytes();

private:
    struct Entry {
        uint64_t hash = 0;
        std::shared_ptr<const Texture> texture;
        std::list<std::string>::iterator position;
    };

    uint64_t (*budget_)();
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
    std::list<std::string> recency_; // most recently used first
};

// The process-wide cache, registered as "textures" with the named memory caches on first use.
TextureCache& textureCache();

// The byte budget of textureCache(): VELLORAN_TEXTURE_CACHE_MB MiB, read once per process;
// 1024 MiB when unset, 1 MiB for text that reads below 1.
uint64_t textureCacheBudget();

namespace detail {

// The budget for a variable's text (null: unset): leading blanks, an optional sign and the
// decimal digits before any other character, as a 64-bit whole number; below 1 counts as 1;
// the MiB beyond 2^64 bytes saturate.
uint64_t textureCacheBudgetFromText(const char* text);

} // namespace detail
} // namespace velloran
