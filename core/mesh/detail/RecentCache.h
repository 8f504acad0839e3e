#pragma once

#include "strands/memoryCaches.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace velloran::detail {

// A short list of recently built shared values, most recent first, guarded by its own mutex.
// The mutex is held only to search, insert or take the list out; values are built by the
// caller outside it, and entries leaving the list are released after unlocking.
template <class Entry>
class RecentCache {
public:
    // A copy of the first entry for which match(entry) holds, moved to the front when
    // `promote`; nothing when none matches.
    template <class Match>
    std::optional<Entry> find(const Match& match, bool promote) {
        std::lock_guard lock(mutex_);
        const auto it = std::find_if(entries_.begin(), entries_.end(), match);
        if (it == entries_.end())
            return std::nullopt;
        if (!promote)
            return *it;
        std::rotate(entries_.begin(), it, it + 1);
        return entries_.front();
    }

    // Puts the entry at the front and drops those past `limit`.
    void insert(Entry entry, std::size_t limit) {
        std::vector<Entry> dropped;
        std::lock_guard lock(mutex_);
        insertLocked(std::move(entry), limit, dropped);
    }

    // Like insert, unless an entry for which match(entry) holds arrived meanwhile: then that
    // entry is returned, left where it is, and `entry` is dropped.
    template <class Match>
    Entry insertUnlessPresent(Entry entry, const Match& match, std::size_t limit) {
        std::vector<Entry> dropped;
        std::lock_guard lock(mutex_);
        const auto it = std::find_if(entries_.begin(), entries_.end(), match);
        if (it != entries_.end())
            return *it;
        insertLocked(entry, limit, dropped);
        return entry;
    }

    // Empties the list; the entries are released after unlocking.
    void clear() {
        std::vector<Entry> taken;
        {
            std::lock_guard lock(mutex_);
            taken.swap(entries_);
        }
    }

private:
    void insertLocked(Entry entry, std::size_t limit, std::vector<Entry>& dropped) {
        entries_.insert(entries_.begin(), std::move(entry));
        while (entries_.size() > limit) {
            dropped.push_back(std::move(entries_.back()));
            entries_.pop_back();
        }
    }

    std::mutex mutex_;
    std::vector<Entry> entries_;
};

// A new, never destroyed cache listed in the named memory caches under `name` with a clear
// callback; called once from its accessor's one-time initialisation.
template <class Entry>
RecentCache<Entry>* newRegisteredCache(const char* name) {
    auto* cache = new RecentCache<Entry>;
    registerMemoryCache(name, [cache] { cache->clear(); }, {});
    return cache;
}

} // namespace velloran::detail
