#pragma once

#include <string>
#include <vector>

namespace velloran::testing {

// Every text one byte away from `text`: each byte left out, and each byte replaced by and
// preceded by each of `bytes` — the damage a reader must judge as its reference does.
inline std::vector<std::string> oneByteChanges(const std::string& text, const std::string& bytes) {
    std::vector<std::string> changed;
    changed.reserve(text.size() * (1 + 2 * bytes.size()));
    for (std::size_t i = 0; i < text.size(); ++i) {
        changed.push_back(text.substr(0, i) + text.substr(i + 1));
        for (const char c : bytes) {
            std::string replaced = text;
            replaced[i] = c;
            changed.push_back(std::move(replaced));
            changed.push_back(text.substr(0, i) + c + text.substr(i));
        }
    }
    return changed;
}

} // namespace velloran::testing
