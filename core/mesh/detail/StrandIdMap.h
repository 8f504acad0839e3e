#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran::detail {

// Strand ids to strand indices by open addressing in one flat array of 16-byte slots at most
// half full: no allocation per id, and a lookup can be prefetched ahead of its use.
class StrandIdMap {
public:
    // Room for `capacity` ids without growing.
    explicit StrandIdMap(std::size_t capacity);

    // Every id of the list with the index of its first occurrence.
    static StrandIdMap ofStrands(const std::vector<uint64_t>& ids);

    // Adds the id with the index (0 or more) unless the id is present already.
    void insert(uint64_t id, int64_t index);
    // The index of the id, or -1 when absent.
    int64_t indexOf(uint64_t id) const;
    // Starts loading the id's first slot into the cache.
    void prefetch(uint64_t id) const;

private:
    struct Slot {
        uint64_t id = 0;
        int64_t index = -1; // -1: empty
    };
    std::size_t slotOf(uint64_t id) const;

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

} // namespace velloran::detail
