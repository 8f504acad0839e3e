/*
 * Trims blanks from both ends of a text and lower-cases its ASCII letters without consulting the
 * locale, each into a new string.
 */
#include "cards/asciiText.h"

namespace velloran {

std::string trimWhitespace(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    // Past this check a non-blank character exists, so find_last_not_of finds one too.
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

std::string toLowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

} // namespace velloran
