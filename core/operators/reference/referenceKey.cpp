/*
 * Reduces a path to comparable text, passing through char8_t strings both ways so that the bytes
 * are taken as UTF-8 on each platform.
 */
#include "operators/reference/referenceKey.h"

#include <filesystem>
#include <system_error>

namespace velloran {

std::string referenceKey(const std::string& path) {
    const std::filesystem::path typed(std::u8string(path.begin(), path.end()));
    // With an error_code a failed lookup does not throw for this reason but falls back to the
    // textual form.
    std::error_code error;
    std::filesystem::path key = std::filesystem::weakly_canonical(typed, error);
    if (error)
        key = typed.lexically_normal();
    const std::u8string text = key.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace velloran
