/*
 * Changes ASCII letter case and trims blanks by comparing bytes directly, without the
 * locale-dependent C functions.
 */
#include "strands/asciiText.h"

namespace velloran {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string toLowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = asciiLower(c);
    return lower;
}

std::string_view trimBlanks(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    // The result is a view into the caller's text, which must outlive it. For "  a b\t", first is
    // 2 and the last is 4, so three characters remain: "a b".
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace velloran
