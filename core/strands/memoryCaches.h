#pragma once

#include <cstdint>
#include <functional>

namespace velloran {

// Lists a process-wide cache under a name (null counts as empty). `clear` empties it and
// `bytes` reports what it holds; either may be empty. Both are later called from any thread,
// never under the registry's lock, so they lock only their own cache. Entries are never
// removed; a name registered twice is listed twice.
void registerMemoryCache(const char* name, std::function<void()> clear,
                         std::function<uint64_t()> bytes);

// Bytes held by every registered cache plus the array pools' spares (by capacity). A throwing
// callback's exception passes to the caller.
uint64_t memoryCacheBytes();

// Empties every registered cache, then frees the array pools' spares. A throwing callback's
// exception passes to the caller and later caches are not cleared.
void clearMemoryCaches();

// Frees the array pools' spares only.
void releaseArrayPools();

} // namespace velloran
