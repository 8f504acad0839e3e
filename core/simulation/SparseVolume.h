#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

// An unbounded grid of floats on the integer lattice, stored in 8 x 8 x 8 blocks created on
// first write. Not thread-safe for writes; reads may run on any number of threads.
class SparseVolume {
public:
    struct BlockKey {
        int64_t x = 0;
        int64_t y = 0;
        int64_t z = 0;
        bool operator==(const BlockKey&) const = default;
    };

    SparseVolume();

    // Removes every block; the storage is kept for the next fill.
    void clear();
    // Adds value to the node and returns its new value. Inline: a splat adds eight nodes a point,
    // and the call through the library's table was a tenth of its time.
    float add(int64_t x, int64_t y, int64_t z, float value) {
        const BlockKey key = blockKeyOf(x, y, z);
        RecentBlock& recent = recent_[recentSlot(key)];
        if (recent.block == unknownBlock || !(recent.key == key))
            recent = {key, blockCreated(key)};
        float& cell =
            cells_[static_cast<std::size_t>(recent.block) * blockSize + nodeIndex(x, y, z)];
        cell += value;
        return cell;
    }
    // The node's value, 0 where nothing was written.
    float at(int64_t x, int64_t y, int64_t z) const;

    // (floor(x / 8), floor(y / 8), floor(z / 8)), and the node's place in it, x fastest.
    static BlockKey blockKeyOf(int64_t x, int64_t y, int64_t z) { return {x >> 3, y >> 3, z >> 3}; }
    static std::size_t nodeIndex(int64_t x, int64_t y, int64_t z) {
        return static_cast<std::size_t>((x & 7) + 8 * (y & 7) + 64 * (z & 7));
    }

    // Number of the block with this key, -1 when it does not exist. Blocks are numbered in the
    // order of their first write.
    int64_t blockNumber(const BlockKey& key) const;

    // Reads that remember the blocks last read, for visiting neighbouring nodes; one per thread.
    class Reader;

private:
    static constexpr int64_t unknownBlock = -2; // not looked up yet; -1 is a block that is absent
    struct RecentBlock {
        BlockKey key;
        int64_t block = unknownBlock;
    };
    static constexpr std::size_t blockSize = 512;
    static constexpr uint32_t blockEmpty = 0xFFFFFFFFu; // a free slot
    struct Slot {
        BlockKey key;
        uint32_t block = blockEmpty;
    };

    // The eight blocks around a lattice cell differ in the parity of their coordinates, so a
    // point's eight corners never push one another out of the recent blocks.
    static std::size_t recentSlot(const BlockKey& key) {
        return static_cast<std::size_t>((key.x & 1) | ((key.y & 1) << 1) | ((key.z & 1) << 2));
    }
    // The block of the key, made (zeroed, next in number) when it does not exist yet.
    int64_t blockCreated(const BlockKey& key);
    void growSlots();

    // Open addressing over the blocks, at most half full.
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::vector<float> cells_;
    std::array<RecentBlock, 8> recent_{};
};

class SparseVolume::Reader {
public:
    explicit Reader(const SparseVolume& volume) : volume_(volume) {}
    float at(int64_t x, int64_t y, int64_t z);

private:
    const SparseVolume& volume_;
    std::array<RecentBlock, 8> recent_{};
};

} // namespace velloran
