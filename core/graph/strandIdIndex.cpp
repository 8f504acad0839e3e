/*
 * Builds a sorted table from strand ids to strand indices and keeps the latest one in a slot
 * shared by all threads under a mutex, so asking again for the same set skips the sort.
 */
#include "graph/strandIdIndex.h"

#include "strands/StrandSet.h"

#include <algorithm>
#include <mutex>

namespace velloran {

namespace {

struct LastIndex {
    std::mutex mutex;
    std::weak_ptr<const StrandSet> strands;
    std::shared_ptr<const StrandIdIndex> index;
};

LastIndex& lastIndex() {
    static LastIndex last;
    return last;
}

} // namespace

std::shared_ptr<const StrandIdIndex>
strandIdIndex(const std::shared_ptr<const StrandSet>& strands) {
    if (!strands)
        return std::make_shared<const StrandIdIndex>();
    LastIndex& last = lastIndex();
    {
        std::lock_guard lock(last.mutex);
        // The weak reference locks to null once its set is gone, so a new set at a reused address
        // cannot match the old index.
        if (last.index && last.strands.lock() == strands)
            return last.index;
    }
    // Built unlocked: two threads may build the same index; both are equal.
    const std::vector<uint64_t>& ids = strands->ids.get();
    auto index = std::make_shared<StrandIdIndex>(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        (*index)[i] = {ids[i], static_cast<uint32_t>(i)};
    // Pairs order by id and then index: ids 7, 3, 7 give (3, 1), (7, 0), (7, 2).
    std::sort(index->begin(), index->end());
    std::shared_ptr<const StrandIdIndex> result = std::move(index);
    std::lock_guard lock(last.mutex);
    last.strands = strands;
    last.index = result;
    return result;
}

} // namespace velloran
