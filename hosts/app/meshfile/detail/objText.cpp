/*
 * Scans text for the OBJ and MTL parsers. Lines and tokens are views into the caller's text, so
 * that text has to outlive them. A parser takes a line from TextLines, calls nextToken repeatedly
 * on one shrinking view, and passes tokens to the number readers, which report failure by
 * returning false. failLine turns a failure into an exception that carries the line number.
 */
#include "app/meshfile/detail/objText.h"

#include "app/meshfile/MeshFileError.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace velloran::app::detail {

bool TextLines::next(std::string_view& line) {
    if (done_)
        return false;
    const std::size_t end = rest_.find('\n');
    if (end == std::string_view::npos) {
        // The text after the last LF is a line unless it is empty.
        done_ = true;
        if (rest_.empty())
            return false;
        line = rest_;
        rest_ = {};
    } else {
        line = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
    }
    // The CR goes before the line is handed out, so a name taken from the rest of a CRLF line does
    // not end in one.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    ++number_;
    return true;
}

std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::string_view skipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return text.substr(i);
}

std::string_view nextToken(std::string_view& rest) {
    rest = skipBlanks(rest);
    std::size_t end = 0;
    while (end < rest.size() && !isBlank(rest[end]))
        ++end;
    const std::string_view token = rest.substr(0, end);
    rest.remove_prefix(end);
    return token;
}

bool readFloat(std::string_view token, float& out) {
    const char* begin = token.data();
    const char* end = begin + token.size();
    // from_chars accepts no leading '+', so it is skipped here. Without the second sign test "+-1"
    // would then read as -1.
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && (*begin == '-' || *begin == '+'))
            return false;
    }
    float value = 0.0f;
    const auto [ptr, error] = std::from_chars(begin, end, value);
    // A ptr short of the end rejects "1.5x"; out keeps its old value on every failure.
    if (error != std::errc() || ptr != end || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

bool readInteger(std::string_view text, std::size_t& pos, int64_t& out) {
    std::size_t i = pos;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::size_t digits = i;
    // Accumulated as a negative number, whose range includes the most negative 64-bit value.
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Clamps before the multiplication can overflow. From -922337203685477580, digit 8 gives
        // exactly the lowest value and digit 9 clamps to it; further digits leave it there.
        value = value < (lowest + digit) / 10 ? lowest : value * 10 - digit;
    }
    if (i == digits)
        return false;
    // "12" was gathered as -12 and is negated here. The lowest value has no positive counterpart
    // in 64 bits, so it becomes the maximum.
    if (negative)
        out = value;
    else
        out = value == lowest ? std::numeric_limits<int64_t>::max() : -value;
    pos = i;
    return true;
}

void failLine(std::string_view source, uint64_t line, std::string_view reason) {
    throw MeshFileError(std::string(source) + ":" + std::to_string(line) + ": " +
                        std::string(reason));
}

} // namespace velloran::app::detail
