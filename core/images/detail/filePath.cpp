/*
 * Carries path text between UTF-8 std::string and std::filesystem::path through char8_t strings,
 * so the platform's narrow encoding plays no part.
 */
#include "images/detail/filePath.h"

namespace velloran::detail {

std::filesystem::path filePath(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace velloran::detail
