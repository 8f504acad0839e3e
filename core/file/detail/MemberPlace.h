#pragma once

#include <cstddef>
#include <string>

namespace velloran::detail {

// Where in a groom document the reader is, for messages: "units", "guides[3].id", "maps.mask".
// Composed only when a message needs it.
struct MemberPlace {
    const char* member = nullptr;
    std::ptrdiff_t index = -1;
    std::string key;
    const char* sub = nullptr;

    void enter(const char* name) {
        member = name;
        index = -1;
        key.clear();
        sub = nullptr;
    }
    std::string text() const {
        if (member == nullptr)
            return {};
        std::string out = member;
        if (index >= 0)
            out += "[" + std::to_string(index) + "]";
        if (!key.empty())
            out += "." + key;
        if (sub != nullptr)
            out += std::string(".") + sub;
        return out;
    }
};

} // namespace velloran::detail
