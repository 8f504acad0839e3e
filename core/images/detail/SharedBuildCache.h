#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace velloran::detail {

// Immutable values shared by key: the map holds weak pointers, so a value lives as long as its
// users, plus one strong pointer to the value built last so an idle scalp keeps its newest one.
// The mutex is never held while building; two threads missing at once both build and the later
// insertion stays.
template <class Key, class Value>
class SharedBuildCache {
public:
    template <class Build>
    std::shared_ptr<const Value> get(const Key& key, const Build& build) {
        {
            std::lock_guard lock(mutex_);
            const auto it = entries_.find(key);
            if (it != entries_.end())
                if (std::shared_ptr<const Value> found = it->second.lock())
                    return found;
        }
        std::shared_ptr<const Value> built = build();
        std::shared_ptr<const Value> dropped;
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [](const auto& entry) { return entry.second.expired(); });
        entries_[key] = built;
        dropped = std::exchange(latest_, built);
        return built;
    }

private:
    std::mutex mutex_;
    std::map<Key, std::weak_ptr<const Value>> entries_;
    std::shared_ptr<const Value> latest_;
};

} // namespace velloran::detail
