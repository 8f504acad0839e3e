#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace velloran::app::detail {

// The heap bytes of a text: none while libstdc++ holds it inline (15 characters).
inline uint64_t textHeapBytes(const std::string& text) {
    return text.capacity() > 15 ? text.capacity() + 1 : 0;
}

// The heap bytes of a JSON value as nlohmann keeps it (libstdc++ containers). An estimate:
// allocator overhead is left out.
uint64_t jsonHeapBytes(const nlohmann::json& value);

} // namespace velloran::app::detail
