/*
 * Keeps recent plans in a short list guarded by one mutex; find and entries hand out shared
 * pointers, so a plan dropped by store lives on while a caller holds it.
 */
#include "operators/clump/CenterPlanCache.h"

#include "operators/clump/CenterPlan.h"

namespace velloran {

std::shared_ptr<const CenterPlan> CenterPlanCache::find(uint64_t key) const {
    std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_)
        if (entry.key == key)
            return entry.plan;
    return {};
}

void CenterPlanCache::store(uint64_t key, std::shared_ptr<const CenterPlan> plan) {
    std::lock_guard lock(mutex_);
    // A key stored twice takes both places; find returns the newer one.
    entries_.insert(entries_.begin(), Entry{key, std::move(plan)});
    if (entries_.size() > 2)
        entries_.resize(2);
}

std::vector<CenterPlanCache::Entry> CenterPlanCache::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

void CenterPlanCache::adoptIfEmpty(std::vector<Entry> entries) {
    std::lock_guard lock(mutex_);
    if (entries_.empty())
        entries_ = std::move(entries);
}

} // namespace velloran
