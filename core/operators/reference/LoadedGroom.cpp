/*
 * Loads referenced groom files into sessions and keeps the latest ones in a process-wide cache.
 * loadedGroom looks in the cache first; on a miss it notes the path on a per-thread stack, builds
 * the session and only then inserts the entry, so a failed load leaves nothing behind. The cache
 * mutex guards the list alone and is not held while a file is read.
 */
#include "operators/reference/LoadedGroom.h"

#include "file/readGroomFile.h"
#include "graph/GraphError.h"
#include "operators/reference/ReferenceStack.h"
#include "operators/reference/referenceKey.h"
#include "session/GroomSession.h"
#include "strands/memoryCaches.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace velloran {

namespace {

constexpr std::size_t kCachedGrooms = 8;

struct ReferencedGrooms {
    std::mutex mutex;
    std::vector<std::shared_ptr<LoadedGroom>> entries; // most recently used first
};

// Created at first use and never deleted, so it is still there for code that runs during static
// destruction. The registration runs once, together with the creation.
ReferencedGrooms& referencedGrooms() {
    static ReferencedGrooms* const cache = [] {
        auto* created = new ReferencedGrooms;
        registerMemoryCache("referenced grooms", clearReferencedGrooms, {});
        return created;
    }();
    return *cache;
}

// Keys of the grooms this thread is loading now; other threads loading the same file are not
// mistaken for a cycle.
thread_local std::vector<std::string> loadingReferences;

std::shared_ptr<LoadedGroom> cachedGroom(const std::string& resolvedPath, uint64_t stamp) {
    ReferencedGrooms& cache = referencedGrooms();
    const std::lock_guard lock(cache.mutex);
    const auto found = std::find_if(cache.entries.begin(), cache.entries.end(), [&](auto& entry) {
        return entry->resolvedPath == resolvedPath && entry->stamp == stamp;
    });
    if (found == cache.entries.end())
        return nullptr;
    // Moves the hit to the front and keeps the others in order: A, B, C with a hit on C becomes C,
    // A, B.
    std::rotate(cache.entries.begin(), found, found + 1);
    return cache.entries.front();
}

// Replaces every entry of the same path and trims the cache; the dropped entries are
// released after unlocking, since releasing one destroys its session.
void insertGroom(const std::shared_ptr<LoadedGroom>& entry) {
    // Must be declared before the lock: locals are destroyed in reverse order, so the mutex is
    // released first.
    std::vector<std::shared_ptr<LoadedGroom>> dropped;
    ReferencedGrooms& cache = referencedGrooms();
    const std::lock_guard lock(cache.mutex);
    auto& entries = cache.entries;
    // An entry of the same path can be an older stamp, or the same stamp loaded by another thread
    // that missed at the same time; the later insert wins.
    const auto samePath = std::stable_partition(entries.begin(), entries.end(), [&](auto& held) {
        return held->resolvedPath != entry->resolvedPath;
    });
    std::move(samePath, entries.end(), std::back_inserter(dropped));
    entries.erase(samePath, entries.end());
    entries.insert(entries.begin(), entry);
    while (entries.size() > kCachedGrooms) {
        dropped.push_back(std::move(entries.back()));
        entries.pop_back();
    }
}

void readInto(LoadedGroom& entry) {
    auto file = std::make_shared<const GroomFile>(readGroomFile(entry.resolvedPath));
    entry.session = std::make_unique<GroomSession>(static_cast<const GroomData&>(*file));
    entry.session->setFrameRate(file->framesPerSecond);
    // The resolver shares ownership of the file, which therefore lives as long as the session
    // keeps the resolver.
    entry.session->setPathResolver(
        [file](const std::string& reference) { return file->resolvePath(reference); });
}

} // namespace

LoadedGroom::LoadedGroom(std::string resolved, uint64_t fileStamp)
    : resolvedPath(std::move(resolved)), stamp(fileStamp) {}

LoadedGroom::~LoadedGroom() = default;

std::string selfReferenceMessage(const std::string& typedPath) {
    return "Reference: '" + typedPath + "' references itself";
}

std::shared_ptr<LoadedGroom> loadedGroom(const std::string& resolvedPath, uint64_t stamp,
                                         const std::string& typedPath) {
    if (std::shared_ptr<LoadedGroom> cached = cachedGroom(resolvedPath, stamp))
        return cached;
    std::string key = referenceKey(resolvedPath);
    if (holdsReference(loadingReferences, key))
        throw GraphError(selfReferenceMessage(typedPath));
    // Stays on the stack until the function ends, so it covers the readsTime() call as well as the
    // reading.
    const ScopedReference loading(loadingReferences, std::move(key));
    auto entry = std::make_shared<LoadedGroom>(resolvedPath, stamp);
    try {
        readInto(*entry);
    } catch (const std::exception& error) {
        throw GraphError("Reference: '" + typedPath + "' does not read as a groom file (" +
                         error.what() + ")");
    }
    entry->readsTime = entry->session->readsTime();
    insertGroom(entry);
    return entry;
}

void clearReferencedGrooms() {
    std::vector<std::shared_ptr<LoadedGroom>> dropped;
    ReferencedGrooms& cache = referencedGrooms();
    {
        // The inner scope unlocks before `dropped` is destroyed, so no session is torn down under
        // the cache mutex.
        const std::lock_guard lock(cache.mutex);
        dropped.swap(cache.entries);
    }
}

} // namespace velloran
