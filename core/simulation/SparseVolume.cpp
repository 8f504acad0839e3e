/*
 * Finds blocks of floats through an open-addressed hash table; block b keeps its cells from b *
 * 512 on in one array. Writes create blocks and may enlarge the table, reads of absent blocks give
 * 0. A Reader remembers absent blocks too, so it must not be reused after its volume is written or
 * cleared.
 */
#include "simulation/SparseVolume.h"

#include "strands/hash.h"

namespace velloran {

namespace {

constexpr std::size_t firstSlotCount = 64;

// The mask works as a remainder only while the slot count is a power of two.
std::size_t slotOf(const SparseVolume::BlockKey& key, std::size_t mask) {
    const uint64_t mixed = static_cast<uint64_t>(key.x) * 0x9E3779B97F4A7C15ull +
                           static_cast<uint64_t>(key.y) * 0xC2B2AE3D27D4EB4Full +
                           static_cast<uint64_t>(key.z);
    return static_cast<std::size_t>(hashMix(mixed)) & mask;
}

} // namespace

SparseVolume::SparseVolume() : slots_(firstSlotCount), mask_(firstSlotCount - 1) {}

void SparseVolume::clear() {
    slots_.assign(slots_.size(), Slot{});
    cells_.clear();
    // Without this, add would write through block numbers whose cells are gone.
    recent_.fill(RecentBlock{});
}

void SparseVolume::growSlots() {
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.block == blockEmpty)
            continue;
        // Entries are placed anew, since the wider mask can change their home slot.
        std::size_t h = slotOf(slot.key, mask_);
        while (slots_[h].block != blockEmpty)
            h = (h + 1) & mask_;
        slots_[h] = slot;
    }
}

int64_t SparseVolume::blockCreated(const BlockKey& key) {
    std::size_t h = slotOf(key, mask_);
    for (; slots_[h].block != blockEmpty; h = (h + 1) & mask_)
        if (slots_[h].key == key)
            return slots_[h].block;
    const auto block = static_cast<uint32_t>(cells_.size() / blockSize);
    cells_.resize(cells_.size() + blockSize, 0.0f);
    slots_[h] = {key, block};
    // Growing above half full keeps a free slot for the probe loops to stop at: block 32, the
    // 33rd, turns 64 slots into 128.
    if (2 * (std::size_t{block} + 1) > slots_.size())
        growSlots();
    return block;
}

int64_t SparseVolume::blockNumber(const BlockKey& key) const {
    for (std::size_t h = slotOf(key, mask_); slots_[h].block != blockEmpty; h = (h + 1) & mask_)
        if (slots_[h].key == key)
            return slots_[h].block;
    return -1;
}

float SparseVolume::at(int64_t x, int64_t y, int64_t z) const {
    const int64_t block = blockNumber(blockKeyOf(x, y, z));
    if (block < 0)
        return 0.0f;
    return cells_[static_cast<std::size_t>(block) * blockSize + nodeIndex(x, y, z)];
}

float SparseVolume::Reader::at(int64_t x, int64_t y, int64_t z) {
    const BlockKey key = blockKeyOf(x, y, z);
    RecentBlock& recent = recent_[recentSlot(key)];
    if (recent.block == unknownBlock || !(recent.key == key))
        recent = {key, volume_.blockNumber(key)};
    if (recent.block < 0)
        return 0.0f;
    return volume_.cells_[static_cast<std::size_t>(recent.block) * blockSize + nodeIndex(x, y, z)];
}

} // namespace velloran
