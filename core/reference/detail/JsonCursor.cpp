/*
 * Reads JSON text through one shared position that only moves forward, checking grammar and UTF-8
 * as it goes. The readers of punctuation, words, strings and numbers skip leading whitespace
 * themselves, while the helpers for escapes, hex digits and UTF-8 sequences start exactly where
 * their caller left the position. A number takes two steps: scanNumber finds the extent of the
 * token, then convertNumber turns those characters into a value. skipValue drives the same readers
 * and drops what they read. A failed read may leave the position inside a token, so the same
 * cursor can't simply retry it.
 */
#include "reference/detail/JsonCursor.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace velloran::detail {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool inRange(unsigned char c, unsigned char low, unsigned char high) {
    return c >= low && c <= high;
}

// The lead byte holds the length and the top bits, each later byte six more. U+20AC takes the
// three-byte branch and gives E2 82 AC. Nothing is checked here: readEscape has already refused
// lone surrogates, and a surrogate pair can't exceed U+10FFFF.
void appendUtf8(std::string& out, unsigned codepoint) {
    if (codepoint < 0x80) {
        out += char(codepoint);
    } else if (codepoint < 0x800) {
        out += char(0xC0 | (codepoint >> 6));
        out += char(0x80 | (codepoint & 0x3F));
    } else if (codepoint < 0x10000) {
        out += char(0xE0 | (codepoint >> 12));
        out += char(0x80 | ((codepoint >> 6) & 0x3F));
        out += char(0x80 | (codepoint & 0x3F));
    } else {
        out += char(0xF0 | (codepoint >> 18));
        out += char(0x80 | ((codepoint >> 12) & 0x3F));
        out += char(0x80 | ((codepoint >> 6) & 0x3F));
        out += char(0x80 | (codepoint & 0x3F));
    }
}

// As the JSON library converts: an integer straight from its 64-bit value (which for a float
// can round differently than through a double), any other number through a double.
template <class Number>
bool convertNumber(const char* first, const char* last, bool integer, Number& value) {
    if (integer) {
        // The sign picks the type, so that positive integers keep the full unsigned range up to
        // 18446744073709551615. "-0" comes out as plain 0, since an integer has no negative zero.
        if (*first == '-') {
            std::int64_t whole = 0;
            // Checking the error code is enough: an integer token has only digits after its sign,
            // so parsing can't stop early. Overflow sets the code and falls through to the double.
            if (std::from_chars(first, last, whole).ec == std::errc()) {
                value = static_cast<Number>(whole);
                return true;
            }
        } else {
            std::uint64_t whole = 0;
            if (std::from_chars(first, last, whole).ec == std::errc()) {
                value = static_cast<Number>(whole);
                return true;
            }
        }
        // Beyond 64 bits the library reads the integer as a double too.
    }
    double number = 0.0;
    const std::from_chars_result read = std::from_chars(first, last, number);
    if (read.ec != std::errc() || read.ptr != last || !std::isfinite(number))
        return false;
    // Matters for float: 1e39 is a finite double but beyond the float's maximum, and casting it
    // would be undefined. The integer path needs no such test, as 64-bit values lie well within a
    // float's range.
    if (std::fabs(number) > double(std::numeric_limits<Number>::max()))
        return false;
    value = static_cast<Number>(number);
    return true;
}

} // namespace

void JsonCursor::skipWhitespace() {
    while (position_ < text_.size()) {
        const char c = text_[position_];
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
            return;
        ++position_;
    }
}

// A NUL character in the text looks the same as the end here; atEnd tells the two apart.
char JsonCursor::peek() {
    skipWhitespace();
    return position_ < text_.size() ? text_[position_] : '\0';
}

bool JsonCursor::take(char c) {
    skipWhitespace();
    if (position_ >= text_.size() || text_[position_] != c)
        return false;
    ++position_;
    return true;
}

bool JsonCursor::atEnd() {
    skipWhitespace();
    return position_ == text_.size();
}

bool JsonCursor::takeWord(std::string_view word) {
    skipWhitespace();
    // substr shortens itself near the end of the text, so a cut-off word just compares unequal.
    // What follows the word is not looked at: "nullx" gives up four characters and leaves the x
    // for the next read.
    if (text_.substr(position_, word.size()) != word)
        return false;
    position_ += word.size();
    return true;
}

bool JsonCursor::readNull() { return takeWord("null"); }

bool JsonCursor::readBool(bool& value) {
    if (takeWord("true")) {
        value = true;
        return true;
    }
    if (takeWord("false")) {
        value = false;
        return true;
    }
    return false;
}

bool JsonCursor::readHexQuad(unsigned& value) {
    // The subtraction can't wrap, because position_ never passes the end while reading.
    if (text_.size() - position_ < 4)
        return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = text_[position_++];
        value <<= 4;
        if (isDigit(c))
            value |= unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            value |= unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            value |= unsigned(c - 'A' + 10);
        else
            return false;
    }
    return true;
}

// After the backslash.
bool JsonCursor::readEscape(std::string& value) {
    if (position_ >= text_.size())
        return false;
    switch (text_[position_++]) {
    case '"':
        value += '"';
        return true;
    case '\\':
        value += '\\';
        return true;
    case '/':
        value += '/';
        return true;
    case 'b':
        value += '\b';
        return true;
    case 'f':
        value += '\f';
        return true;
    case 'n':
        value += '\n';
        return true;
    case 'r':
        value += '\r';
        return true;
    case 't':
        value += '\t';
        return true;
    case 'u':
        break;
    default:
        return false;
    }
    unsigned codepoint = 0;
    if (!readHexQuad(codepoint))
        return false;
    // A low surrogate is valid only as the second half of a pair, which the next branch consumes
    // together with its high one.
    if (codepoint >= 0xDC00 && codepoint <= 0xDFFF)
        return false;
    if (codepoint >= 0xD800 && codepoint <= 0xDBFF) {
        unsigned low = 0;
        if (text_.substr(position_, 2) != "\\u")
            return false;
        position_ += 2;
        if (!readHexQuad(low) || low < 0xDC00 || low > 0xDFFF)
            return false;
        // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
        // = 0x1F600.
        codepoint = 0x10000 + ((codepoint - 0xD800) << 10) + (low - 0xDC00);
    }
    appendUtf8(value, codepoint);
    return true;
}

// The shortest forms only, no surrogates, nothing above U+10FFFF.
bool JsonCursor::readUtf8Sequence(unsigned char lead) {
    int continuations = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the first continuation byte
    // The lead byte fixes the number of continuations, and for four leads also a narrower first
    // one. After E0 or F0 a smaller byte would be an overlong form, after ED a larger one a
    // surrogate, after F4 a larger one a value past U+10FFFF. C0 and C1 could only start overlong
    // forms, so they end in the last branch.
    if (inRange(lead, 0xC2, 0xDF)) {
        continuations = 1;
    } else if (lead == 0xE0) {
        continuations = 2;
        low = 0xA0;
    } else if (inRange(lead, 0xE1, 0xEC) || lead == 0xEE || lead == 0xEF) {
        continuations = 2;
    } else if (lead == 0xED) {
        continuations = 2;
        high = 0x9F;
    } else if (lead == 0xF0) {
        continuations = 3;
        low = 0x90;
    } else if (inRange(lead, 0xF1, 0xF3)) {
        continuations = 3;
    } else if (lead == 0xF4) {
        continuations = 3;
        high = 0x8F;
    } else {
        return false;
    }
    ++position_;
    // The narrowed range holds for the first continuation only; the loop step sets the full range
    // again for the rest.
    for (int i = 0; i < continuations; ++i, low = 0x80, high = 0xBF) {
        if (position_ >= text_.size() ||
            !inRange(static_cast<unsigned char>(text_[position_]), low, high))
            return false;
        ++position_;
    }
    return true;
}

bool JsonCursor::readString(std::string& value) {
    if (!take('"'))
        return false;
    // Cleared only after the opening quote, so a value that is no string leaves the caller's text
    // alone. A later failure leaves it partly filled.
    value.clear();
    std::size_t run = position_; // start of the characters copied as they are
    while (position_ < text_.size()) {
        const auto c = static_cast<unsigned char>(text_[position_]);
        if (c == '"') {
            // Plain characters and whole UTF-8 sequences are copied in one go when a quote or
            // backslash ends their run. For ab\ncd that is "ab", the newline from readEscape, then
            // "cd" at the closing quote.
            value.append(text_, run, position_ - run);
            ++position_;
            return true;
        }
        // JSON allows control characters in a string only as escapes.
        if (c < 0x20)
            return false;
        if (c == '\\') {
            value.append(text_, run, position_ - run);
            ++position_;
            if (!readEscape(value))
                return false;
            run = position_;
        } else if (c < 0x80) {
            ++position_;
        } else if (!readUtf8Sequence(c)) {
            return false;
        }
    }
    return false;
}

bool JsonCursor::scanNumber(std::size_t& begin, bool& integer) {
    skipWhitespace();
    begin = position_;
    auto digitAt = [this] { return position_ < text_.size() && isDigit(text_[position_]); };
    auto digits = [&] {
        if (!digitAt())
            return false;
        while (digitAt())
            ++position_;
        return true;
    };
    if (position_ < text_.size() && text_[position_] == '-')
        ++position_;
    // A leading zero is the whole integer part. Of "01" only the 0 is taken, and the 1 is left for
    // the caller's next take to fail on.
    if (position_ < text_.size() && text_[position_] == '0')
        ++position_;
    else if (!digits())
        return false;
    // Only the spelling counts: "100" is an integer, "1e2" and "100.0" are not, although the
    // values are equal.
    integer = true;
    if (position_ < text_.size() && text_[position_] == '.') {
        ++position_;
        integer = false;
        if (!digits())
            return false;
    }
    if (position_ < text_.size() && (text_[position_] == 'e' || text_[position_] == 'E')) {
        ++position_;
        integer = false;
        if (position_ < text_.size() && (text_[position_] == '+' || text_[position_] == '-'))
            ++position_;
        if (!digits())
            return false;
    }
    return true;
}

bool JsonCursor::readDouble(double& value) {
    std::size_t begin = 0;
    bool integer = false;
    return scanNumber(begin, integer) &&
           convertNumber(text_.data() + begin, text_.data() + position_, integer, value);
}

bool JsonCursor::readFloat(float& value) {
    std::size_t begin = 0;
    bool integer = false;
    return scanNumber(begin, integer) &&
           convertNumber(text_.data() + begin, text_.data() + position_, integer, value);
}

bool JsonCursor::skipValue() {
    // An explicit stack instead of recursion, so deep nesting costs one character per level and no
    // call stack. For {"a":[1,2]} it grows to "}]" and is popped back to empty.
    std::string closers; // of the open objects and arrays, innermost last
    std::string scratch;
    auto readKey = [&] { return readString(scratch) && take(':'); };
    for (;;) {
        const char c = peek();
        if (c == '{' || c == '[') {
            ++position_;
            const char closer = c == '{' ? '}' : ']';
            // An empty object or array is already a complete value and goes on to the loop below.
            // Otherwise its closer is pushed, an object's first key is read, and the outer loop
            // reads the first value inside.
            if (!take(closer)) {
                closers += closer;
                if (closer == '}' && !readKey())
                    return false;
                continue;
            }
        } else if (c == '"') {
            if (!readString(scratch))
                return false;
        } else if (c == 'n') {
            if (!readNull())
                return false;
        } else if (c == 't' || c == 'f') {
            bool ignored = false;
            if (!readBool(ignored))
                return false;
        } else {
            std::size_t begin = 0;
            bool integer = false;
            // Whatever starts no other kind of value lands here and fails as a number, including
            // the '\0' of peek at the end and the bracket after a trailing comma.
            if (!scanNumber(begin, integer))
                return false;
        }
        // After a value: close what ends here, then step to the next element or member.
        for (;;) {
            // Tested before the comma, since a comma after the outermost value belongs to the
            // caller's own list.
            if (closers.empty())
                return true;
            if (take(',')) {
                if (closers.back() == '}' && !readKey())
                    return false;
                break;
            }
            if (!take(closers.back()))
                return false;
            closers.pop_back();
        }
    }
}

} // namespace velloran::detail
