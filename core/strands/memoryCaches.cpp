/*
 * Keeps a process-wide list of caches with callbacks that measure and empty them, and handles four
 * array pools alongside. Registration appends under a mutex, while measuring and clearing walk a
 * snapshot of the list, so a cache registered during such a walk is not part of it.
 */
#include "strands/memoryCaches.h"

#include "strands/detail/ArrayPool.h"

#include <mutex>
#include <string>
#include <vector>

namespace velloran {

namespace {

struct MemoryCacheEntry {
    std::string name;
    std::function<void()> clear;
    std::function<uint64_t()> bytes;
};

struct MemoryCacheRegistry {
    std::mutex mutex;
    std::vector<MemoryCacheEntry> entries; // registration order
};

// Never destroyed: caches may register or clear while static destructors run.
MemoryCacheRegistry& memoryCaches() {
    // Initialisation of a local static is thread-safe, so threads racing to the first call get the
    // same registry.
    static MemoryCacheRegistry* registry = new MemoryCacheRegistry;
    return *registry;
}

// Callbacks run on a copy, so none runs under the registry's lock and a callback may register.
std::vector<MemoryCacheEntry> entriesCopy() {
    MemoryCacheRegistry& registry = memoryCaches();
    std::lock_guard lock(registry.mutex);
    // The return value is copied before the guard unlocks, so a concurrent push_back cannot
    // reallocate the vector midway.
    return registry.entries;
}

} // namespace

void registerMemoryCache(const char* name, std::function<void()> clear,
                         std::function<uint64_t()> bytes) {
    // Built before the lock is taken, to keep the name's allocation outside it. A std::string must
    // not be constructed from null, hence the replacement.
    MemoryCacheEntry entry{name != nullptr ? name : "", std::move(clear), std::move(bytes)};
    MemoryCacheRegistry& registry = memoryCaches();
    std::lock_guard lock(registry.mutex);
    registry.entries.push_back(std::move(entry));
}

uint64_t memoryCacheBytes() {
    uint64_t total = 0;
    for (const MemoryCacheEntry& entry : entriesCopy())
        if (entry.bytes)
            total += entry.bytes();
    // The pools named here are those that releaseArrayPools frees; the two lists have to stay the
    // same for the total to match what clearing releases.
    total += detail::ArrayPool<Vec3f>::instance().spareBytes();
    total += detail::ArrayPool<float>::instance().spareBytes();
    total += detail::ArrayPool<uint64_t>::instance().spareBytes();
    total += detail::ArrayPool<StrandRoot>::instance().spareBytes();
    return total;
}

void clearMemoryCaches() {
    for (const MemoryCacheEntry& entry : entriesCopy())
        if (entry.clear)
            entry.clear();
    // Pools come last, so that arrays a clear callback hands back to them are freed as well.
    releaseArrayPools();
}

void releaseArrayPools() {
    detail::ArrayPool<Vec3f>::instance().releaseSpare();
    detail::ArrayPool<float>::instance().releaseSpare();
    detail::ArrayPool<uint64_t>::instance().releaseSpare();
    detail::ArrayPool<StrandRoot>::instance().releaseSpare();
}

} // namespace velloran
