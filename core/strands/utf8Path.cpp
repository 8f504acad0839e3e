/*
 * Converts through std::u8string, which std::filesystem::path reads and gives as UTF-8; a plain
 * std::string would be taken in the native encoding.
 */
#include "strands/utf8Path.h"

namespace velloran {

std::filesystem::path pathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace velloran
