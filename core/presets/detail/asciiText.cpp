/*
 * Byte-wise text helpers that ignore the locale; trimBlanks returns a view into the caller's text,
 * which must outlive it.
 */
#include "presets/detail/asciiText.h"

#include <algorithm>

namespace velloran::detail {

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view trimBlanks(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    // Empty or all-blank text ends here, as substr throws for a start of npos.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string forwardSlashes(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

} // namespace velloran::detail
