#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace velloran {

struct CenterPlan;

// The last two centre plans a Clump node made, under their keys, most recent first. Plans are
// built outside the lock, so two evaluations may build the same plan and both store it.
class CenterPlanCache {
public:
    struct Entry {
        uint64_t key = 0;
        std::shared_ptr<const CenterPlan> plan;
    };

    // The plan stored under the key, or null.
    std::shared_ptr<const CenterPlan> find(uint64_t key) const;
    // Puts the plan first and drops entries beyond the second.
    void store(uint64_t key, std::shared_ptr<const CenterPlan> plan);
    // A copy of the entries.
    std::vector<Entry> entries() const;
    // Takes the entries when this cache holds none.
    void adoptIfEmpty(std::vector<Entry> entries);

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

} // namespace velloran
