#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace velloran::app::theme::detail {

// The members of one theme section in a small hash table pointing into the document. Finding a
// key takes a hash and about one comparison, where the object's own search takes a mispredicted
// branch at every level of its tree. Valid while the document is unchanged.
class SectionIndex {
public:
    SectionIndex() = default;
    // Empty when the section is null or no object.
    explicit SectionIndex(const nlohmann::json* section);

    // The member at key, or null.
    const nlohmann::json* find(std::string_view key) const;

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::string_view key;
        const nlohmann::json* value = nullptr; // null: an empty slot
    };
    std::vector<Slot> slots_; // a power of two, at most half full
};

} // namespace velloran::app::theme::detail
