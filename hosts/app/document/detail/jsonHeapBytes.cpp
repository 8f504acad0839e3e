/*
 * Estimates the memory behind a JSON value by walking it recursively, each level adding its own
 * container and the slots of its children.
 */
#include "app/document/detail/jsonHeapBytes.h"

#include <nlohmann/json.hpp>

namespace velloran::app::detail {
namespace {

// A red-black tree node's colour and three links.
constexpr uint64_t mapNodeHeader = 32;

} // namespace

// Numbers, booleans and null add 0, as they sit inside the value itself. On a usual 64-bit build
// the array ["ab"] with capacity 1 gives 24 + 16 + 32 = 72.
uint64_t jsonHeapBytes(const nlohmann::json& value) {
    uint64_t bytes = 0;
    if (value.is_object()) {
        bytes += sizeof(nlohmann::json::object_t);
        for (const auto& [key, member] : value.get_ref<const nlohmann::json::object_t&>())
            bytes += mapNodeHeader + sizeof(std::string) + sizeof(nlohmann::json) +
                     textHeapBytes(key) + jsonHeapBytes(member);
    } else if (value.is_array()) {
        const auto& elements = value.get_ref<const nlohmann::json::array_t&>();
        // Capacity and not size, because a vector keeps its spare slots allocated.
        bytes += sizeof(nlohmann::json::array_t) + elements.capacity() * sizeof(nlohmann::json);
        for (const nlohmann::json& element : elements)
            bytes += jsonHeapBytes(element);
    } else if (value.is_string()) {
        bytes += sizeof(std::string) + textHeapBytes(value.get_ref<const std::string&>());
    }
    return bytes;
}

} // namespace velloran::app::detail
