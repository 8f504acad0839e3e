/*
 * Holds the program's own JSON reader to the behaviour of the nlohmann library, for good and bad
 * texts alike. Each text goes through both readers, and outcome turns the value or the exception
 * into one string, so a single comparison covers both. The texts come from a fixed list of edge
 * cases, from deep nesting and from a random generator whose output is also damaged by one byte. A
 * change to the reader must keep error kinds and messages equal too, not just values.
 */
#include "graph/detail/parseJsonText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace velloran {
namespace {

using nlohmann::json;

// The value with every kind spelt out, numbers as their kind and bits, so that two readings
// agree only when the library's == would and the kinds of number and signs of zero agree too.
std::string spelt(const json& value) {
    // Works through nested values by recursion. Each number gets a letter for its kind, so an
    // unsigned 1 reads u1 and a signed one i1, which the library's == would take as equal.
    switch (value.type()) {
    case json::value_t::object: {
        std::string out = "{";
        // A json object keeps its keys sorted, so two equal objects are spelt alike whatever order
        // their texts had.
        for (const auto& [key, member] : value.items())
            out += json(key).dump() + ":" + spelt(member) + ",";
        return out + "}";
    }
    case json::value_t::array: {
        std::string out = "[";
        for (const json& element : value)
            out += spelt(element) + ",";
        return out + "]";
    }
    case json::value_t::number_unsigned:
        return "u" + std::to_string(value.get<uint64_t>());
    case json::value_t::number_integer:
        return "i" + std::to_string(value.get<int64_t>());
    case json::value_t::number_float: {
        const double x = value.get<double>();
        uint64_t bits = 0;
        // Copying the bits keeps what a decimal print or == could hide, such as 0.0 against -0.0
        // or a last digit rounded differently.
        std::memcpy(&bits, &x, sizeof bits);
        return "f" + std::to_string(bits);
    }
    default:
        // Left for strings, true, false and null. dump throws on a string that is not valid UTF-8;
        // as spelt runs inside the try of outcome, that becomes part of the result too.
        return value.dump();
    }
}

// The value spelt out, or the exception's kind and message.
template <typename Parse>
std::string outcome(Parse parse, const std::string& text) {
    // The two special kinds are caught before json::exception, their base class, which would
    // otherwise take them first. The messages are kept whole, so for a parse error the reported
    // position must agree as well.
    try {
        return "value " + spelt(parse(text));
    } catch (const json::parse_error& error) {
        return std::string("parse_error ") + error.what();
    } catch (const json::out_of_range& error) {
        return std::string("out_of_range ") + error.what();
    } catch (const json::exception& error) {
        return std::string("exception ") + error.what();
    }
}

std::string ofLibrary(const std::string& text) {
    return outcome([](const std::string& t) { return json::parse(t); }, text);
}

std::string ofFastPath(const std::string& text) {
    return outcome([](const std::string& t) { return detail::parseJsonText(t); }, text);
}

TEST(ParseJsonText, AgreesWithTheLibraryOnTheTextsAtItsEdges) {
    // Strings with raw bytes are split or escaped so that the compiler passes them on unchanged.
    // The one with a zero byte states its length of 5, because a plain literal would end at that
    // byte and lose the rest.
    const std::vector<std::string> texts = {
        // Whole numbers: the kinds, the 18-digit edge and past it, the 64-bit edges.
        "0",
        "-0",
        "7",
        "-7",
        "123456789012345678",
        "-123456789012345678",
        "1234567890123456789",
        "-1234567890123456789",
        "18446744073709551615",
        "18446744073709551616",
        "-9223372036854775808",
        "-9223372036854775809",
        "00",
        "01",
        "-",
        "-01",
        "+1",
        // Fractions and exponents: rounding, signs of zero, out of range both ways.
        "0.0",
        "-0.0",
        "1.5",
        "-2.25e3",
        "1E2",
        "1e+2",
        "1e-2",
        "0.1",
        "2.2250738585072014e-308",
        "4.9e-324",
        "2e-324",
        "1e-400",
        "-1e-400",
        "1.7976931348623157e308",
        "1.8e308",
        "1e400",
        "-1e400",
        "0.1000000000000000055511151231257827021181583404541015625",
        "9007199254740993",
        "9007199254740993.0",
        "1.",
        ".5",
        "1e",
        "1e+",
        "1.e5",
        "1.5e-",
        // Strings: the short escapes, \u escapes, UTF-8 at the library's edges, control bytes.
        R"("")",
        R"("a\"b\\c\/d\be\ff\ng\rh\ti")",
        R"("\u0041\u00e9\ud83d\ude00")",
        R"("\ud800")",
        R"("\x")",
        "\"caf\xc3\xa9\"",
        "\"\xe2\x82\xac\"",
        "\"\xf0\x9f\x98\x80\"",
        "\"\xc0\xaf\"",
        "\"\xc3\"",
        "\"\xe0\x80\x80\"",
        "\"\xed\xa0\x80\"",
        "\"\xf4\x90\x80\x80\"",
        "\"\xff\"",
        "\"a\tb\"",
        std::string("\"a\0b\"", 5),
        "\"\x7f\"",
        "\"abc",
        // Objects: order, repeated keys (the last kept), empty ones, bad separators.
        R"({"b":1,"a":2})",
        R"({"a":1,"a":2})",
        R"({"a":{"x":1},"a":[2]})",
        R"({"b":1,"a":2,"b":3})",
        "{}",
        "[]",
        R"({"a":1,})",
        R"([1,])",
        R"({"a" 1})",
        R"({1:2})",
        R"([1 2])",
        "{",
        "[",
        "]",
        // Literals, white space, what surrounds the value.
        "true",
        "false",
        "null",
        "tru",
        "nul",
        "falsey",
        " \t\r\n[ true , false , null ] \n",
        "",
        " ",
        "\xef\xbb\xbf{}",
        "{} {}",
        "[1]x",
        "\f1",
        "\v[]",
        // A graph as the program writes it.
        R"({"connections":[{"from":"a","input":"strands","to":"b"}],"nodes":[{"name":"a",)"
        R"("params":{"amount":0.25,"count":3,"ramp":{"keys":[[0,1],[1,0]]}},"type":"Noise",)"
        R"("ui":{"x":-12.5,"y":40}}],"output":"b","version":1})",
    };
    // The failure message replaces bad UTF-8, since a strict dump would throw on some of these
    // texts and hide which one failed.
    for (const std::string& text : texts)
        EXPECT_EQ(ofFastPath(text), ofLibrary(text))
            << json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

TEST(ParseJsonText, AgreesWithTheLibraryPastTheNestingItReadsItself) {
    // Depths just below, at and above 512, and one far past it, each tried with arrays and then
    // with objects. For depth 2 the object text would be {"k":{"k":null}}.
    for (const int depth : {511, 512, 513, 2000}) {
        const std::string text = std::string(depth, '[') + "1" + std::string(depth, ']');
        EXPECT_EQ(ofFastPath(text), ofLibrary(text)) << depth;
        std::string objects;
        for (int i = 0; i < depth; ++i)
            objects += R"({"k":)";
        objects += "null" + std::string(depth, '}');
        EXPECT_EQ(ofFastPath(objects), ofLibrary(objects)) << depth;
    }
}

// Random texts of every element above, then the same with one byte changed, removed or
// doubled: the two readers give the same value or the same error.
class RandomJson {
public:
    // The seed makes a run repeatable with the same build. Another standard library may give other
    // texts, as the results of uniform_int_distribution are not fixed by the standard.
    explicit RandomJson(uint32_t seed) : random_(seed) {}

    // Writes one value with random white space. Past depth 3 the draw is from 5 cases in place of
    // 7, which leaves out arrays and objects and so ends the recursion. Numbers hold three of the
    // cases and come up most often.
    std::string value(int depth) {
        switch (below(depth > 3 ? 5 : 7)) {
        case 0:
            return number();
        case 1:
            return text();
        case 2:
            return pick({"true", "false", "null"});
        case 3:
        case 4:
            return number();
        case 5: {
            std::string out = "[" + space();
            // The count is drawn once at the start, 0 to 4, so empty arrays occur and the loop's
            // end does not shift.
            for (int i = 0, n = below(5); i < n; ++i)
                out += (i > 0 ? "," + space() : "") + value(depth + 1) + space();
            return out + "]";
        }
        default: {
            std::string out = "{" + space();
            for (int i = 0, n = below(5); i < n; ++i)
                out += (i > 0 ? "," : "") + space() + key() + space() + ":" + space() +
                       value(depth + 1) + space();
            return out + "}";
        }
        }
    }

    // Changes, removes or doubles one byte. The result may still be valid JSON, or even the same
    // text when the new byte equals the old; that is fine, because the two readers are compared
    // and no error is demanded.
    std::string mutated(std::string text) {
        // An empty text has no byte to choose, and below needs a count of at least 1.
        if (text.empty())
            return text;
        const std::size_t at = below(static_cast<int>(text.size()));
        switch (below(3)) {
        case 0:
            // Any byte value can come up, so this also makes zero bytes, control bytes and broken
            // UTF-8.
            text[at] = static_cast<char>(below(256));
            break;
        case 1:
            text.erase(at, 1);
            break;
        default:
            text.insert(at, 1, text[at]);
            break;
        }
        return text;
    }

private:
    std::mt19937 random_;

    // Gives 0 to n - 1. The bounds of the distribution include both ends, hence the minus one, and
    // n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    std::string pick(std::initializer_list<const char*> choices) {
        return *(choices.begin() + below(static_cast<int>(choices.size())));
    }

    // White space appears about one time in four, so most tokens touch each other.
    std::string space() { return below(4) == 0 ? pick({" ", "\n", "\t ", "\r\n  "}) : ""; }

    std::string digits(int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += static_cast<char>('0' + below(10));
        return out;
    }

    std::string number() {
        std::string out = below(3) == 0 ? "-" : "";
        // Either a lone 0 or a first digit from 1 to 9 with up to 21 more, so no number starts
        // with a needless zero. Lengths of 1 to 22 digits cross both the 18-digit edge and the
        // limits of 64 bits.
        out += below(4) == 0 ? "0" : std::to_string(1 + below(9)) + digits(below(22));
        if (below(2) == 0)
            out += "." + digits(1 + below(20));
        // Up to three exponent digits reach 999, which is enough to overflow a double or to shrink
        // it to zero.
        if (below(3) == 0)
            out += pick({"e", "E"}) + pick({"", "+", "-"}) + digits(1 + below(3));
        return out;
    }

    // So few names, with a listed twice, make repeated keys in one object likely, and there both
    // readers must keep the same member.
    std::string key() { return "\"" + pick({"a", "b", "name", "params", "x", "a"}) + "\""; }

    std::string text() {
        std::string out = "\"";
        for (int i = 0, n = below(12); i < n; ++i)
            switch (below(8)) {
            case 0:
                out += pick({"\\\"", "\\\\", "\\/", "\\b", "\\f", "\\n", "\\r", "\\t"});
                break;
            case 1:
                // The last choice is half of a surrogate pair, which the library rejects, so a
                // text can be invalid before any damage is done.
                out += pick({"\\u00e9", "\\u0000", "\\ud83d\\ude00", "\\uD800"});
                break;
            case 2:
                // Whole characters of two, three and four bytes, some at the edges of the ranges
                // UTF-8 allows.
                out += pick({"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xed\x9f\xbf",
                             "\xef\xbf\xbf", "\xf4\x8f\xbf\xbf"});
                break;
            default:
                // The 95 printable characters include the quote and the backslash, so a string may
                // end early or start an escape that does not exist.
                out += static_cast<char>(' ' + below(95));
                break;
            }
        return out + "\"";
    }
};

TEST(ParseJsonText, AgreesWithTheLibraryOnRandomAndDamagedTexts) {
    RandomJson random(20261229);
    for (int i = 0; i < 4000; ++i) {
        const std::string text = random.value(0);
        // ASSERT ends the test at the first difference, so one fault does not print up to 8000
        // failures.
        ASSERT_EQ(ofFastPath(text), ofLibrary(text)) << text;
        // Damage is done to a copy of the text just checked, so a failure here and not above
        // points to the changed byte.
        const std::string damaged = random.mutated(text);
        ASSERT_EQ(ofFastPath(damaged), ofLibrary(damaged))
            << json(damaged).dump(-1, ' ', false, json::error_handler_t::replace);
    }
}

} // namespace
} // namespace velloran
