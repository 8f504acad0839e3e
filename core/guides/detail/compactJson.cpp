/*
 * Strings that need no escaping are copied straight between quotes, and the others go through a
 * library value and its dump(). Finite doubles use the library's own digit conversion and integers
 * std::to_chars, both by way of a stack buffer. Everything is added to the end of the caller's
 * string, which keeps what it already held.
 */
#include "guides/detail/compactJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace velloran::detail {

namespace {

bool needsEscaping(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\';
    });
}

template <class Integer>
void appendDecimal(std::string& out, Integer value) {
    // The longest values, such as 18446744073709551615 or -9223372036854775808, take 20
    // characters, so the conversion always fits and its error code needs no test.
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

} // namespace

void appendJsonString(std::string& out, std::string_view text) {
    if (needsEscaping(text)) {
        out += nlohmann::json(std::string(text)).dump();
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

void appendJsonNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // The conversion the library's serializer makes, without a serializer per number.
    char digits[64];
    char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, static_cast<std::size_t>(end - digits));
}

void appendJsonInteger(std::string& out, int64_t value) { appendDecimal(out, value); }

void appendJsonInteger(std::string& out, uint64_t value) { appendDecimal(out, value); }

} // namespace velloran::detail
