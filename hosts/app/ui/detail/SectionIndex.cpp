#include "app/ui/detail/SectionIndex.h"

#include "app/ui/detail/themeMember.h"

namespace velloran::app::theme::detail {
namespace {

// The length and the first, middle and last bytes, mixed: enough to tell a section's keys apart
// mostly, and cheap; keys that share a hash are told apart by comparing them.
std::uint32_t keyHash(std::string_view key) {
    if (key.empty())
        return 0;
    const auto byte = [key](std::size_t i) {
        return std::uint32_t(static_cast<unsigned char>(key[i]));
    };
    const std::uint32_t packed = std::uint32_t(key.size()) ^ byte(0) << 8 ^
                                 byte(key.size() / 2) << 16 ^ byte(key.size() - 1) << 24;
    const std::uint32_t hash = packed * 2654435761u;
    return hash ^ hash >> 16;
}

} // namespace

SectionIndex::SectionIndex(const nlohmann::json* section) {
    const auto* object = section ? section->get_ptr<const nlohmann::json::object_t*>() : nullptr;
    if (!object || object->empty())
        return;
    std::size_t size = 2;
    while (size < 2 * object->size())
        size *= 2;
    slots_.resize(size);
    for (const auto& [key, value] : *object) {
        const std::uint32_t hash = keyHash(key);
        std::size_t at = hash & (size - 1);
        while (slots_[at].value)
            at = (at + 1) & (size - 1);
        slots_[at] = {hash, key, &value};
    }
}

const nlohmann::json* SectionIndex::find(std::string_view key) const {
    if (slots_.empty())
        return nullptr;
    const std::uint32_t hash = keyHash(key);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask; slots_[at].value; at = (at + 1) & mask)
        if (slots_[at].hash == hash && equalKeys(slots_[at].key, key))
            return slots_[at].value;
    return nullptr;
}

} // namespace velloran::app::theme::detail
