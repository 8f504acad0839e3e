/*
 * Reads JSON with a one-pass recursive reader and falls back to the library's parser for whatever
 * that reader declines. The reader moves one cursor over the text: value picks the kind from the
 * next byte, and object and array call value again one level deeper. A false from any step runs
 * straight up to parseJsonText, which drops the half-built result and has the library parse the
 * text from the start. False therefore means "not handled here", not "invalid", and whatever the
 * reader does accept must match the library's result exactly.
 */
#include "graph/detail/parseJsonText.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <utility>

namespace velloran::detail {

namespace {

using nlohmann::json;

// Each nesting level takes stack frames in value and in object or array, so the recursion needs a
// bound.
constexpr int maxDepth = 512;
// Whole numbers of up to 18 digits fit a signed 64-bit integer.
constexpr std::ptrdiff_t maxWholeDigits = 18;

bool inRange(unsigned char c, unsigned char low, unsigned char high) {
    return c >= low && c <= high;
}

// Reads the common JSON text; false, with nothing promised of `out`, where the text leaves it.
class FastReader {
public:
    // Holds pointers into the text, which has to outlive the reader.
    explicit FastReader(const std::string& text)
        : at_(text.data()), end_(text.data() + text.size()) {}

    // Text left after the value, as in "1 2", gives false, so the library reports it.
    bool read(json& out) {
        skipSpace();
        if (!value(out, 0))
            return false;
        skipSpace();
        return at_ == end_;
    }

private:
    const char* at_;
    const char* end_;

    void skipSpace() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t'))
            ++at_;
    }

    // The size is checked before the comparison so that text cut short, such as "tru", is not read
    // past its end. "truex" passes here and fails in the caller, which finds the x where the value
    // should be over.
    bool word(const char* text, std::size_t size) {
        if (static_cast<std::size_t>(end_ - at_) < size || std::memcmp(at_, text, size) != 0)
            return false;
        at_ += size;
        return true;
    }

    // The continuation bytes of a UTF-8 sequence led by `lead` (at_ past it), in the ranges the
    // library accepts: no overlong forms, no surrogates, nothing past U+10FFFF.
    bool utf8Tail(unsigned char lead) {
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        int count = 0;
        if (inRange(lead, 0xC2, 0xDF)) {
            count = 1;
        } else if (lead == 0xE0) {
            low = 0xA0;
            count = 2;
        } else if (lead == 0xED) {
            high = 0x9F;
            count = 2;
        } else if (inRange(lead, 0xE1, 0xEF)) {
            count = 2;
        } else if (lead == 0xF0) {
            low = 0x90;
            count = 3;
        } else if (inRange(lead, 0xF1, 0xF3)) {
            count = 3;
        } else if (lead == 0xF4) {
            high = 0x8F;
            count = 3;
        } else {
            // Bytes 80 to C1 and F5 to FF cannot lead a sequence.
            return false;
        }
        for (int i = 0; i < count; ++i) {
            if (at_ == end_ || !inRange(static_cast<unsigned char>(*at_), low, high))
                return false;
            ++at_;
            // Only the first continuation byte has a narrowed range. E0 80 80 fails at its second
            // byte, where low is A0; in E0 A0 80 the last byte is checked against the full 80 to
            // BF.
            low = 0x80;
            high = 0xBF;
        }
        return true;
    }

    // at_ on the opening quote.
    bool string(std::string& out) {
        ++at_;
        // Start of the bytes not yet copied. Plain stretches are appended in one go, at an escape
        // or at the closing quote.
        const char* run = at_;
        out.clear();
        while (at_ != end_) {
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                out.append(run, at_);
                ++at_;
                return true;
            }
            // JSON allows control characters in a string only as escapes.
            if (c < 0x20)
                return false;
            if (c >= 0x80) {
                ++at_;
                if (!utf8Tail(c))
                    return false;
                continue;
            }
            if (c != '\\') {
                ++at_;
                continue;
            }
            out.append(run, at_);
            if (++at_ == end_)
                return false;
            switch (*at_) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            default:
                return false;
            }
            // Steps past the escape letter and starts the next run there. In a\nb the run "a" is
            // appended, then the line feed, and "b" follows at the closing quote.
            run = ++at_;
        }
        return false;
    }

    bool digit() const { return at_ != end_ && *at_ >= '0' && *at_ <= '9'; }

    void digits() {
        while (digit())
            ++at_;
    }

    // JSON's number grammar, then the value of the library's kind.
    bool number(json& out) {
        const char* start = at_;
        // Reading the byte is allowed because value has checked that the text goes on. Any byte
        // that starts no other kind of value lands here too and fails at the digit test.
        const bool negative = *at_ == '-';
        if (negative)
            ++at_;
        if (!digit())
            return false;
        // A leading 0 stands alone: in 012 the number ends after the 0, and the caller then fails
        // on the 1.
        if (*at_ == '0')
            ++at_;
        else
            digits();
        bool whole = true;
        if (at_ != end_ && *at_ == '.') {
            whole = false;
            ++at_;
            if (!digit())
                return false;
            digits();
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            whole = false;
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-'))
                ++at_;
            if (!digit())
                return false;
            digits();
        }
        if (whole) {
            const char* first = start + (negative ? 1 : 0);
            // The sign is not counted. Eighteen nines stay below 2^63, so the sum below cannot
            // overflow, while nineteen digits could.
            if (at_ - first > maxWholeDigits)
                return false;
            int64_t magnitude = 0;
            for (const char* c = first; c != at_; ++c)
                magnitude = magnitude * 10 + (*c - '0');
            // The minus alone decides the kind, so -0 becomes a signed 0.
            if (negative)
                out = static_cast<json::number_integer_t>(-magnitude);
            else
                out = static_cast<json::number_unsigned_t>(magnitude);
            return true;
        }
        // Correctly rounded, as strtod; out of double's range the library decides.
        double x = 0.0;
        // The grammar is already checked, so the conversion has to use up exactly the bytes from
        // start to at_. A number such as 1e999 comes back with a range error and goes to the
        // library.
        const std::from_chars_result read = std::from_chars(start, at_, x);
        if (read.ec != std::errc() || read.ptr != at_)
            return false;
        out = x;
        return true;
    }

    bool value(json& out, int depth) {
        if (at_ == end_)
            return false;
        switch (*at_) {
        case '{':
            return object(out, depth);
        case '[':
            return array(out, depth);
        case '"': {
            std::string text;
            if (!string(text))
                return false;
            out = std::move(text);
            return true;
        }
        case 't':
            // Set before the word is checked; a wrong value left by a failed check does no harm,
            // since false discards the result.
            out = true;
            return word("true", 4);
        case 'f':
            out = false;
            return word("false", 5);
        case 'n':
            out = nullptr;
            return word("null", 4);
        default:
            return number(out);
        }
    }

    bool object(json& out, int depth) {
        // depth counts the containers already open: the outermost gets 0, and the 513th inside one
        // another is refused.
        if (depth == maxDepth)
            return false;
        ++at_;
        out = json::object();
        // Filled directly, ordered by key. With the keys "a", "c", "b" the first two are appended
        // at the end and "b" takes the ordinary lookup.
        json::object_t& members = out.get_ref<json::object_t&>();
        skipSpace();
        if (at_ != end_ && *at_ == '}') {
            ++at_;
            return true;
        }
        // One buffer serves all keys: it may be moved into the map, because string clears it
        // before reading the next one.
        std::string key;
        while (true) {
            skipSpace();
            // A comma must be followed by another key, so {"a":1,} is refused here.
            if (at_ == end_ || *at_ != '"' || !string(key))
                return false;
            skipSpace();
            if (at_ == end_ || *at_ != ':')
                return false;
            ++at_;
            skipSpace();
            json member;
            if (!value(member, depth + 1))
                return false;
            // Keys written in order go in at the end; a repeated key keeps its last value.
            if (members.empty() || members.rbegin()->first < key)
                members.emplace_hint(members.end(), std::move(key), std::move(member));
            else
                members[key] = std::move(member);
            skipSpace();
            if (at_ == end_)
                return false;
            if (*at_ == '}') {
                ++at_;
                return true;
            }
            if (*at_ != ',')
                return false;
            ++at_;
        }
    }

    bool array(json& out, int depth) {
        if (depth == maxDepth)
            return false;
        ++at_;
        out = json::array();
        json::array_t& elements = out.get_ref<json::array_t&>();
        skipSpace();
        if (at_ != end_ && *at_ == ']') {
            ++at_;
            return true;
        }
        while (true) {
            skipSpace();
            // Parsed in place in the new last element. The reference holds because nothing is
            // added to this vector until value returns. In [1,] value meets the bracket, hands it
            // to number and fails.
            if (!value(elements.emplace_back(), depth + 1))
                return false;
            skipSpace();
            if (at_ == end_)
                return false;
            if (*at_ == ']') {
                ++at_;
                return true;
            }
            if (*at_ != ',')
                return false;
            ++at_;
        }
    }
};

} // namespace

json parseJsonText(const std::string& text) {
    json out;
    if (FastReader(text).read(out))
        return out;
    return json::parse(text);
}

} // namespace velloran::detail
