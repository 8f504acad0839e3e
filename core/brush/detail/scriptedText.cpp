/*
 * Turns UTF-8 text into trimmed pieces and numbers. One recogniser of white space characters
 * serves both trimming and splitting, which return views into the caller's characters, so that
 * text must outlive them. The number readers take the text whole and do not trim it, so a stray
 * space makes them fail. They start with ok false and set it only after a full match; the float
 * reader builds on the double reader and withdraws its ok when narrowing loses the value.
 */
#include "brush/detail/scriptedText.h"

#include "strands/asciiText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace velloran::detail {

namespace {

// The bytes of the white space character that starts at `at`, 0 for none. Lead bytes never
// occur inside another character, so the text is searched byte by byte.
std::size_t spaceLength(std::string_view text, std::size_t at) {
    // Reading 0 past the end lets a character cut off by the end of the text match nothing,
    // without length checks below.
    const auto byte = [&](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    const unsigned first = byte(at);
    if (first == 0x20 || (first >= 0x09 && first <= 0x0D))
        return 1;
    const unsigned second = byte(at + 1);
    const unsigned third = byte(at + 2);
    if (first == 0xC2 && (second == 0x85 || second == 0xA0))
        return 2; // U+0085, U+00A0
    if (first == 0xE1 && second == 0x9A && third == 0x80)
        return 3; // U+1680
    if (first == 0xE2 && second == 0x80 &&
        (third <= 0x8A || third == 0xA8 || third == 0xA9 || third == 0xAF) && third >= 0x80)
        return 3; // U+2000 to U+200A, U+2028, U+2029, U+202F
    if (first == 0xE2 && second == 0x81 && third == 0x9F)
        return 3; // U+205F
    if (first == 0xE3 && second == 0x80 && third == 0x80)
        return 3; // U+3000
    return 0;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal exponent of the leading digit of "digits[.digits][e[sign]digits]" (without its
// sign), saturated: above 0 the number is at least 10, at most 0 it is below 1.
long long leadingExponent(std::string_view number) {
    long long position = 0;
    long long integerDigits = -1;
    long long lead = -1;
    std::size_t i = 0;
    for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
        if (number[i] == '.') {
            integerDigits = position;
            continue;
        }
        if (lead < 0 && number[i] != '0')
            lead = position;
        ++position;
    }
    if (integerDigits < 0)
        integerDigits = position;
    long long exponent = 0;
    if (i < number.size()) {
        ++i;
        const bool negative = number[i] == '-';
        if (number[i] == '+' || number[i] == '-')
            ++i;
        // The cap keeps a long run of exponent digits from overflowing the integer.
        for (; i < number.size(); ++i)
            exponent = std::min(exponent * 10 + (number[i] - '0'), 1LL << 40);
        if (negative)
            exponent = -exponent;
    }
    // 12.5e3 gives 2 - 0 + 3 = 5 and 0.001 gives 1 - 3 + 0 = -2.
    return integerDigits - lead + exponent;
}

// Whether the text is "digits[.digits][e[sign]digits]" with a digit before the exponent.
bool isDecimal(std::string_view text) {
    std::size_t i = 0;
    std::size_t digits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i)
        ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && isDigit(text[i]); ++i)
            ++digits;
    if (digits == 0)
        return false;
    if (i == text.size())
        return true;
    if (text[i] != 'e' && text[i] != 'E')
        return false;
    if (++i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t exponentStart = i;
    for (; i < text.size() && isDigit(text[i]); ++i) {
    }
    // 1e and 1e+ fail here because no digit follows the exponent mark.
    return i == text.size() && i > exponentStart;
}

} // namespace

std::string_view trimSpaces(std::string_view text) {
    std::size_t length = 0;
    while ((length = spaceLength(text, 0)) > 0)
        text.remove_prefix(length);
    for (bool trimmed = true; trimmed && !text.empty();) {
        trimmed = false;
        // The end is tried as a character of one, two, then three bytes, and the length found must
        // reach exactly to the end. U+3000 (E3 80 80) matches nothing at tails 1 and 2, since 80
        // is no lead byte, and is removed at tail 3.
        for (std::size_t tail = 1; tail <= 3 && tail <= text.size(); ++tail)
            if (spaceLength(text, text.size() - tail) == tail) {
                text.remove_suffix(tail);
                trimmed = true;
                break;
            }
    }
    return text;
}

std::vector<std::string_view> splitAtSpaces(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = spaceLength(text, at);
        if (length == 0) {
            ++at;
            continue;
        }
        // Two spaces in a row, or one at the start, leave at equal to start, so no empty piece is
        // added.
        if (at > start)
            pieces.push_back(text.substr(start, at - start));
        at += length;
        start = at;
    }
    if (at > start)
        pieces.push_back(text.substr(start, at - start));
    return pieces;
}

double readDouble(std::string_view text, bool& ok) {
    ok = false;
    std::string_view number = text;
    const bool negative = !number.empty() && number.front() == '-';
    if (!number.empty() && (number.front() == '+' || number.front() == '-'))
        number.remove_prefix(1);
    const std::string word = toLowerAscii(number);
    if (word == "inf") {
        ok = true;
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    }
    // The sizes differ once a sign was cut off, so nan passes while +nan and -nan go on to fail
    // isDecimal.
    if (word == "nan" && number.size() == text.size()) {
        ok = true;
        return std::numeric_limits<double>::quiet_NaN();
    }
    // std::from_chars alone would also take words such as infinity and stop without an error
    // before trailing text, so the shape is checked first.
    if (!isDecimal(number))
        return 0.0;
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The same error stands for too large and too small and leaves value unset, so the text itself
    // has to tell them apart: 1e400 gives 401 and becomes infinity, 1e-400 gives -399 and becomes
    // 0.
    if (error == std::errc::result_out_of_range) {
        if (leadingExponent(number) <= 0)
            return 0.0;
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    }
    if (error != std::errc() || end != number.data() + number.size())
        return 0.0;
    ok = true;
    return negative ? -value : value;
}

float readFloat(std::string_view text, bool& ok) {
    const double value = readDouble(text, ok);
    // Keeps the ok of readDouble: true for a written inf, false for a number too large for a
    // double.
    if (std::isinf(value))
        return static_cast<float>(value);
    // Tested before the cast, as converting a double beyond the float's range is undefined; 1e39
    // ends here. NaN fails this comparison and the next test and is passed on.
    if (std::fabs(value) > std::numeric_limits<float>::max()) {
        ok = false;
        return value < 0.0 ? -std::numeric_limits<float>::infinity()
                           : std::numeric_limits<float>::infinity();
    }
    if (value != 0.0 && static_cast<float>(value) == 0.0f) {
        ok = false;
        return 0.0f;
    }
    return static_cast<float>(value);
}

int32_t readInt(std::string_view text, bool& ok) {
    ok = false;
    std::string_view number = text;
    const std::size_t digitsAt =
        !number.empty() && (number.front() == '+' || number.front() == '-') ? 1 : 0;
    if (number.size() <= digitsAt)
        return 0;
    for (std::size_t i = digitsAt; i < number.size(); ++i)
        if (!isDigit(number[i]))
            return 0;
    // std::from_chars reads a leading minus but not a plus.
    if (number.front() == '+')
        number.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // 2147483648 fits the 64-bit value but not the result and is refused by the bounds; a number
    // too long even for 64 bits is refused through error.
    if (error != std::errc() || end != number.data() + number.size() ||
        value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return 0;
    ok = true;
    return static_cast<int32_t>(value);
}

} // namespace velloran::detail
