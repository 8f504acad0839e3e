#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velloran::detail {

// Walks JSON text front to back without building a document, for texts too large to parse into
// one quickly. It accepts only what the JSON library's parser accepts (its grammar, UTF-8
// checked, no comments, no byte order mark) and converts numbers as that library's get<>() does.
// Every call returns false where the text is no JSON or not what the caller expects; the caller
// then reads the text with the JSON library, which also words the problem. Never throws.
class JsonCursor {
public:
    explicit JsonCursor(std::string_view text, std::size_t position = 0)
        : text_(text), position_(position) {}

    std::size_t position() const { return position_; }
    // Skips whitespace; the next character without taking it, '\0' at the end.
    char peek();
    // Skips whitespace and takes `c` when it comes next.
    bool take(char c);
    // Whether only whitespace is left.
    bool atEnd();

    bool readNull();
    bool readBool(bool& value);
    // A string, unescaped.
    bool readString(std::string& value);
    // A number, an integer converted from its 64-bit value. Fails on a number beyond the
    // double's range (which the library reads as infinite), and for a float beyond the float's.
    bool readDouble(double& value);
    bool readFloat(float& value);
    // One value of any kind, checked and passed over; nesting depth is not limited.
    bool skipValue();

    // Calls `member(key)` for each member of an object until one returns false; `member` reads
    // the member's value.
    template <class Member>
    bool readObject(Member&& member) {
        if (!take('{'))
            return false;
        if (take('}'))
            return true;
        do {
            if (!readString(key_) || !take(':') || !member(std::string_view(key_)))
                return false;
        } while (take(','));
        return take('}');
    }

    // Calls `element()` for each element of an array until one returns false.
    template <class Element>
    bool readArray(Element&& element) {
        if (!take('['))
            return false;
        if (take(']'))
            return true;
        do {
            if (!element())
                return false;
        } while (take(','));
        return take(']');
    }

private:
    void skipWhitespace();
    bool takeWord(std::string_view word);
    // The extent of a number token; whether it is written as an integer.
    bool scanNumber(std::size_t& begin, bool& integer);
    bool readUtf8Sequence(unsigned char lead);
    bool readEscape(std::string& value);
    bool readHexQuad(unsigned& value);

    std::string_view text_;
    std::size_t position_;
    std::string key_;
};

} // namespace velloran::detail
