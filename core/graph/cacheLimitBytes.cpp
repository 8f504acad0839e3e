#include "graph/cacheLimitBytes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace velloran {

namespace {

constexpr uint64_t defaultLimit = 2147483648ull;
constexpr double bytesPerMiB = 1048576.0;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The number at the start of [first, last) as strtod reads it (sign, decimal or hexadecimal,
// inf, nan), but never through the process locale, which could make "1.5" read as 1.
bool parseLeadingNumber(const char* first, const char* last, double& value) {
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    std::from_chars_result result{};
    const bool hex = last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X') &&
                     (std::isxdigit(static_cast<unsigned char>(first[2])) ||
                      (first[2] == '.' && last - first > 3 &&
                       std::isxdigit(static_cast<unsigned char>(first[3]))));
    if (hex)
        result = std::from_chars(first + 2, last, value, std::chars_format::hex);
    else if (first != last && *first != '+' && *first != '-')
        result = std::from_chars(first, last, value, std::chars_format::general);
    else
        return false;
    // A value out of double's range still parsed: strtod gives infinity or 0 for it.
    if (result.ec == std::errc::result_out_of_range) {
        const char* exponent = std::find_if(
            first, result.ptr, [](char c) { return c == 'e' || c == 'E' || c == 'p' || c == 'P'; });
        value = exponent != result.ptr && exponent + 1 != result.ptr && exponent[1] == '-'
                    ? 0.0
                    : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc()) {
        return false;
    }
    if (negative)
        value = -value;
    return true;
}

} // namespace

namespace detail {

uint64_t cacheLimitFromText(const char* text) {
    if (text == nullptr || *text == '\0')
        return defaultLimit;
    const char* first = text;
    const char* last = text + std::strlen(text);
    while (first != last && isBlank(*first))
        ++first;
    double megabytes = 0.0;
    if (!parseLeadingNumber(first, last, megabytes) || !(megabytes >= 0.0))
        return defaultLimit;
    const double bytes = megabytes * bytesPerMiB;
    // 2^64 is exactly representable; anything from there on (infinity too) saturates.
    if (bytes >= 18446744073709551616.0)
        return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(bytes);
}

} // namespace detail

uint64_t cacheLimitBytes() {
    static const uint64_t limit =
        detail::cacheLimitFromText(std::getenv("VELLORAN_CACHE_LIMIT_MB"));
    return limit;
}

} // namespace velloran
