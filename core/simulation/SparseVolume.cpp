#include "simulation/SparseVolume.h"

#include "strands/hash.h"

namespace velloran {

namespace {

constexpr std::size_t blockSize = 512;

// Division by 8 rounding toward minus infinity.
int64_t blockCoordinate(int64_t v) { return v >> 3; }

} // namespace

SparseVolume::BlockKey SparseVolume::blockKeyOf(int64_t x, int64_t y, int64_t z) {
    return {blockCoordinate(x), blockCoordinate(y), blockCoordinate(z)};
}

std::size_t SparseVolume::nodeIndex(int64_t x, int64_t y, int64_t z) {
    return static_cast<std::size_t>((x & 7) + 8 * (y & 7) + 64 * (z & 7));
}

std::size_t SparseVolume::BlockKeyHash::operator()(const BlockKey& key) const {
    return static_cast<std::size_t>(hashCombine(
        hashCombine(hashMix(static_cast<uint64_t>(key.x)), static_cast<uint64_t>(key.y)),
        static_cast<uint64_t>(key.z)));
}

SparseVolume::SparseVolume() { blocks_.max_load_factor(1.0f); }

void SparseVolume::clear() {
    blocks_.clear();
    cells_.clear();
    lastBlock_ = -1;
}

float SparseVolume::add(int64_t x, int64_t y, int64_t z, float value) {
    const BlockKey key = blockKeyOf(x, y, z);
    if (lastBlock_ < 0 || !(key == lastKey_)) {
        const auto next = static_cast<uint32_t>(cells_.size() / blockSize);
        const uint32_t block = blocks_.try_emplace(key, next).first->second;
        if (block == next)
            cells_.resize(cells_.size() + blockSize, 0.0f);
        lastBlock_ = block;
        lastKey_ = key;
    }
    float& cell = cells_[static_cast<std::size_t>(lastBlock_) * blockSize + nodeIndex(x, y, z)];
    cell += value;
    return cell;
}

int64_t SparseVolume::blockNumber(const BlockKey& key) const {
    const auto found = blocks_.find(key);
    return found == blocks_.end() ? -1 : static_cast<int64_t>(found->second);
}

float SparseVolume::at(int64_t x, int64_t y, int64_t z) const {
    const int64_t block = blockNumber(blockKeyOf(x, y, z));
    if (block < 0)
        return 0.0f;
    return cells_[static_cast<std::size_t>(block) * blockSize + nodeIndex(x, y, z)];
}

float SparseVolume::Reader::at(int64_t x, int64_t y, int64_t z) {
    const BlockKey key = blockKeyOf(x, y, z);
    if (!looked_ || !(key == key_)) {
        block_ = volume_.blockNumber(key);
        key_ = key;
        looked_ = true;
    }
    if (block_ < 0)
        return 0.0f;
    return volume_.cells_[static_cast<std::size_t>(block_) * blockSize + nodeIndex(x, y, z)];
}

} // namespace velloran
