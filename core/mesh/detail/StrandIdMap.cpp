#include "mesh/detail/StrandIdMap.h"

#include "strands/hash.h"

#include <bit>

namespace velloran::detail {

StrandIdMap::StrandIdMap(std::size_t capacity) {
    const std::size_t slots = std::bit_ceil(capacity * 2 + 2);
    slots_.resize(slots);
    mask_ = slots - 1;
}

std::size_t StrandIdMap::slotOf(uint64_t id) const {
    std::size_t k = static_cast<std::size_t>(hashMix(id)) & mask_;
    while (slots_[k].used && slots_[k].id != id)
        k = (k + 1) & mask_;
    return k;
}

void StrandIdMap::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old)
        if (slot.used)
            slots_[slotOf(slot.id)] = slot;
}

void StrandIdMap::insert(uint64_t id, int64_t value) {
    if ((size_ + 1) * 2 > slots_.size())
        grow();
    Slot& slot = slots_[slotOf(id)];
    if (slot.used)
        return;
    slot = {id, value, true};
    ++size_;
}

int64_t* StrandIdMap::find(uint64_t id) {
    Slot& slot = slots_[slotOf(id)];
    return slot.used ? &slot.value : nullptr;
}

int64_t StrandIdMap::valueOf(uint64_t id) const {
    const Slot& slot = slots_[slotOf(id)];
    return slot.used ? slot.value : -1;
}

} // namespace velloran::detail
