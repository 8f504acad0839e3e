/*
 * Reads JSON numbers as 64-bit integers, with a range check by stored kind, and scans raw JSON
 * text before it is parsed. A number out of range gives an empty result, which integerMember turns
 * into an error naming the member, while a value of the wrong type raises the library's own
 * exception.
 */
#include "file/detail/jsonValues.h"

#include "file/GroomFileError.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace velloran::detail {

namespace {

constexpr int maxNesting = 512;

} // namespace

std::optional<int64_t> integerIn(const nlohmann::json& value, int64_t lo, int64_t hi) {
    int64_t result = 0;
    switch (value.type()) {
    case nlohmann::json::value_t::boolean:
        result = value.get<bool>() ? 1 : 0;
        break;
    case nlohmann::json::value_t::number_integer:
        result = value.get<int64_t>();
        break;
    case nlohmann::json::value_t::number_unsigned: {
        const uint64_t u = value.get<uint64_t>();
        // Checked before the cast, which would turn a value from 2^63 up into a negative number.
        if (u > static_cast<uint64_t>(hi))
            return std::nullopt;
        result = static_cast<int64_t>(u);
        break;
    }
    case nlohmann::json::value_t::number_float: {
        const double d = std::trunc(value.get<double>());
        // Written as a negated test so that NaN, for which both comparisons are false, is refused
        // too. Truncation comes first: with lo 0, -0.5 is accepted as 0.
        if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi)))
            return std::nullopt;
        result = static_cast<int64_t>(d);
        break;
    }
    default:
        return value.get<int64_t>(); // the library's type error
    }
    if (result < lo || result > hi)
        return std::nullopt;
    return result;
}

std::optional<uint64_t> unsignedIn(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::boolean:
        return value.get<bool>() ? 1 : 0;
    case nlohmann::json::value_t::number_integer: {
        const int64_t i = value.get<int64_t>();
        if (i < 0)
            return std::nullopt;
        return static_cast<uint64_t>(i);
    }
    case nlohmann::json::value_t::number_unsigned:
        return value.get<uint64_t>();
    case nlohmann::json::value_t::number_float: {
        const double d = std::trunc(value.get<double>());
        // The bound is 2^64, which a double holds exactly; the largest 64-bit integer, one less,
        // would round up to it. Hence the strict comparison.
        if (!(d >= 0.0 && d < 18446744073709551616.0))
            return std::nullopt;
        return static_cast<uint64_t>(d);
    }
    default:
        return value.get<uint64_t>(); // the library's type error
    }
}

int64_t integerMember(const nlohmann::json& value, int64_t lo, int64_t hi,
                      const std::string& member) {
    const std::optional<int64_t> result = integerIn(value, lo, hi);
    if (!result)
        throw GroomFileError("groom file: '" + member + "' holds a number out of range");
    return *result;
}

void checkNesting(std::string_view text, const std::string& prefix) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Level 512 passes and level 513 throws. Brackets inside strings are not counted.
            if (++depth > maxNesting)
                throw GroomFileError(prefix + "nested deeper than 512 levels");
        } else if (c == ']' || c == '}') {
            // Unbalanced or mismatched brackets are not reported here; that is left to the parser.
            --depth;
        }
    }
}

bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

} // namespace velloran::detail
