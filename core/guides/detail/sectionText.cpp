/*
 * The blank test passes empty text too. The id reader steps over white space and at most one sign
 * by hand, then leaves the digits to std::from_chars and turns its error codes into exceptions.
 */
#include "guides/detail/sectionText.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace velloran::detail {

bool isBlankSectionText(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

uint64_t readGuideId(std::string_view name) {
    const auto isCSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t at = 0;
    while (at < name.size() && isCSpace(name[at]))
        ++at;
    bool negative = false;
    if (at < name.size() && (name[at] == '+' || name[at] == '-'))
        negative = name[at++] == '-';
    uint64_t id = 0;
    // Reading into an unsigned type accepts no sign here, so a second one, as in "+-5", counts as
    // having no digits.
    const auto result = std::from_chars(name.data() + at, name.data() + name.size(), id);
    if (result.ec == std::errc::invalid_argument)
        throw std::invalid_argument("invalid stoull argument");
    if (result.ec == std::errc::result_out_of_range)
        throw std::out_of_range("stoull argument out of range");
    // Unsigned subtraction wraps: "-1" gives 18446744073709551615.
    return negative ? 0 - id : id;
}

} // namespace velloran::detail
