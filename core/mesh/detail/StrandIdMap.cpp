/*
 * Lookup and insertion share one linear probe, which starts at the hashed slot and wraps by the
 * mask, so the table size must stay a power of two. The probe has no other bound than an empty
 * slot or a match, so insertion grows the table before it can pass half full.
 */
#include "mesh/detail/StrandIdMap.h"

#include "strands/hash.h"

#include <bit>

namespace velloran::detail {

StrandIdMap::StrandIdMap(std::size_t capacity) {
    slots_.resize(std::bit_ceil(2 * capacity + 2));
    mask_ = slots_.size() - 1;
}

StrandIdMap StrandIdMap::ofStrands(const std::vector<uint64_t>& ids) {
    StrandIdMap map(ids.size());
    // Random slots of a table far larger than the cache: loading them ahead hides the latency.
    constexpr std::size_t ahead = 16;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i + ahead < ids.size())
            map.prefetch(ids[i + ahead]);
        map.insert(ids[i], static_cast<int64_t>(i));
    }
    return map;
}

std::size_t StrandIdMap::slotOf(uint64_t id) const {
    std::size_t k = static_cast<std::size_t>(hashMix(id)) & mask_;
    while (slots_[k].index >= 0 && slots_[k].id != id)
        k = (k + 1) & mask_;
    return k;
}

void StrandIdMap::insert(uint64_t id, int64_t index) {
    // Checked before the search, so an id already present can also trigger growth: with 8 slots
    // and 4 ids, the next call doubles to 16. The mask must change before the old slots are placed
    // again through slotOf.
    if (2 * (size_ + 1) > slots_.size()) {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(2 * old.size(), Slot{});
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old)
            if (slot.index >= 0)
                slots_[slotOf(slot.id)] = slot;
    }
    Slot& slot = slots_[slotOf(id)];
    if (slot.index >= 0)
        return;
    slot = {id, index};
    ++size_;
}

int64_t StrandIdMap::indexOf(uint64_t id) const { return slots_[slotOf(id)].index; }

void StrandIdMap::prefetch(uint64_t id) const {
    __builtin_prefetch(&slots_[static_cast<std::size_t>(hashMix(id)) & mask_]);
}

} // namespace velloran::detail
