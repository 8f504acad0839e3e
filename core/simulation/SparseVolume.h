#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace velloran {

// An unbounded grid of floats on the integer lattice, stored in 8 x 8 x 8 blocks created on
// first write. Not thread-safe for writes; reads may run on any number of threads.
class SparseVolume {
public:
    SparseVolume();

    // Removes every block; the storage is kept for the next fill.
    void clear();
    // Adds value to the node and returns its new value.
    float add(int64_t x, int64_t y, int64_t z, float value);
    // The node's value, 0 where nothing was written.
    float at(int64_t x, int64_t y, int64_t z) const;

    struct BlockKey {
        int64_t x = 0;
        int64_t y = 0;
        int64_t z = 0;
        bool operator==(const BlockKey&) const = default;
    };
    struct BlockKeyHash {
        std::size_t operator()(const BlockKey& key) const;
    };

    // (floor(x / 8), floor(y / 8), floor(z / 8)), and the node's place in it, x fastest.
    static BlockKey blockKeyOf(int64_t x, int64_t y, int64_t z);
    static std::size_t nodeIndex(int64_t x, int64_t y, int64_t z);

    // Number of the block with this key, -1 when it does not exist.
    int64_t blockNumber(const BlockKey& key) const;

    // Reads that remember the last block, for visiting neighbouring nodes; one per thread.
    class Reader {
    public:
        explicit Reader(const SparseVolume& volume) : volume_(volume) {}
        float at(int64_t x, int64_t y, int64_t z);

    private:
        const SparseVolume& volume_;
        int64_t block_ = -1;
        BlockKey key_;
        bool looked_ = false;
    };

private:
    std::unordered_map<BlockKey, uint32_t, BlockKeyHash> blocks_;
    std::vector<float> cells_;
    int64_t lastBlock_ = -1;
    BlockKey lastKey_;
};

} // namespace velloran
