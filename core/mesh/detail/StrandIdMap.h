#pragma once

#include <cstdint>
#include <vector>

namespace velloran::detail {

// Strand ids to signed 64-bit values by open addressing: one flat array, no allocation per id.
class StrandIdMap {
public:
    // Room for `capacity` ids without growing.
    explicit StrandIdMap(std::size_t capacity);

    // Adds id with the value; an id already present keeps its value. Grows as needed.
    void insert(uint64_t id, int64_t value);
    // The value of the id, or null when absent.
    int64_t* find(uint64_t id);
    // The value of the id, or -1 when absent.
    int64_t valueOf(uint64_t id) const;

private:
    struct Slot {
        uint64_t id = 0;
        int64_t value = 0;
        bool used = false;
    };
    std::size_t slotOf(uint64_t id) const;
    void grow();

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

} // namespace velloran::detail
