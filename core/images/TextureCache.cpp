/*
 * Keeps decoded textures by name within a byte budget that comes from an environment variable. The
 * map holds the entries and the list their order of use; under one mutex, each key stands once in
 * both, and each entry keeps its list position. Textures that leave are handed to locals declared
 * outside the lock, so a large release does not hold up other threads.
 */
#include "images/TextureCache.h"

#include "strands/memoryCaches.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace velloran {

namespace {

constexpr uint64_t defaultBudgetMiB = 1024;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The decimal digits at the start of [first, last) after an optional sign, saturated to the
// 64-bit range as strtoll saturates; 0 without digits.
int64_t leadingWholeNumber(const char* first, const char* last) {
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    if (first == last || *first < '0' || *first > '9')
        return 0;
    uint64_t magnitude = 0;
    // The sign is taken off beforehand because from_chars reads none for an unsigned type. On
    // overflow it leaves magnitude at 0, so the error code must be tested too.
    const auto result = std::from_chars(first, last, magnitude);
    const bool tooLarge = result.ec == std::errc::result_out_of_range ||
                          magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (negative)
        return tooLarge ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
    return tooLarge ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(magnitude);
}

uint64_t mebibytesToBytes(uint64_t mebibytes) {
    // The limit is 2^44 - 1, the largest count whose shift by 20 loses no bits.
    if (mebibytes > (std::numeric_limits<uint64_t>::max() >> 20))
        return std::numeric_limits<uint64_t>::max();
    return mebibytes << 20;
}

} // namespace

namespace detail {

uint64_t textureCacheBudgetFromText(const char* text) {
    if (text == nullptr)
        return mebibytesToBytes(defaultBudgetMiB);
    const char* first = text;
    const char* last = text + std::strlen(text);
    while (first != last && isBlank(*first))
        ++first;
    // "512 MB" gives 512 MiB, or 536870912 bytes; "-3" and "abc" both end up as 1 MiB.
    const int64_t value = leadingWholeNumber(first, last);
    return mebibytesToBytes(value < 1 ? 1 : static_cast<uint64_t>(value));
}

} // namespace detail

uint64_t textureCacheBudget() {
    static const uint64_t budget =
        detail::textureCacheBudgetFromText(std::getenv("VELLORAN_TEXTURE_CACHE_MB"));
    return budget;
}

TextureCache::TextureCache(uint64_t (*budget)()) : budget_(budget) {}

std::shared_ptr<const Texture> TextureCache::find(const std::string& key, uint64_t hash) {
    std::shared_ptr<const Texture> stale; // released after the lock
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(key);
    if (found == entries_.end())
        return nullptr;
    Entry& entry = found->second;
    if (entry.hash != hash) {
        stale = std::move(entry.texture);
        // The list node goes first, because its position is stored in the entry erased next.
        recency_.erase(entry.position);
        entries_.erase(found);
        return nullptr;
    }
    if (entry.position != recency_.begin())
        recency_.splice(recency_.begin(), recency_, entry.position);
    return entry.texture;
}

// The texture must not be null, as its bytes are read here and in bytes().
void TextureCache::insert(const std::string& key, uint64_t hash,
                          std::shared_ptr<const Texture> texture) {
    // Textures leaving the cache are released after the lock, since one may be the last
    // holder of a large image.
    std::vector<std::shared_ptr<const Texture>> released;
    std::lock_guard lock(mutex_);
    if (const auto found = entries_.find(key); found != entries_.end()) {
        released.push_back(std::move(found->second.texture));
        recency_.erase(found->second.position);
        entries_.erase(found);
    }
    recency_.push_front(key);
    entries_[key] = Entry{hash, std::move(texture), recency_.begin()};
    while (entries_.size() > 1) {
        // The sum is taken afresh because a UDIM texture grows as its tiles load. With 600, 300
        // and, oldest, 200 MiB against 1024, one eviction leaves 900 and the loop stops. Growth
        // after an insertion is trimmed at the next one.
        uint64_t total = 0;
        for (const auto& [name, entry] : entries_)
            total += entry.texture->bytes();
        // budget_ runs with the mutex held, so it must not call back into this cache.
        if (total <= budget_())
            break;
        const auto oldest = entries_.find(recency_.back());
        released.push_back(std::move(oldest->second.texture));
        entries_.erase(oldest);
        recency_.pop_back();
    }
}

void TextureCache::clear() {
    std::map<std::string, Entry> removed;
    {
        std::lock_guard lock(mutex_);
        removed.swap(entries_);
        recency_.clear();
    }
}

uint64_t TextureCache::bytes() {
    std::lock_guard lock(mutex_);
    uint64_t total = 0;
    for (const auto& [name, entry] : entries_)
        total += entry.texture->bytes();
    return total;
}

TextureCache& textureCache() {
    static TextureCache cache(textureCacheBudget);
    // The static initialiser runs once even when several threads arrive together, so the cache is
    // registered a single time.
    static const bool registered = [] {
        registerMemoryCache(
            "textures", [] { cache.clear(); }, [] { return cache.bytes(); });
        return true;
    }();
    (void)registered;
    return cache;
}

} // namespace velloran
