/*
 * Compares the cursor with the JSON library, which decides what is valid and what each value is.
 * Whole texts are first accepted or rejected by both, from a fixed list and from systematic
 * one-byte changes. Strings and numbers are then read through the typed methods and compared with
 * the library's result. The last test drives the object and array walks, whose callbacks read from
 * the same cursor that calls them.
 */
#include "reference/detail/JsonCursor.h"
#include "oneByteChanges.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace velloran::detail {
namespace {

// Skipping a value stops right behind it, so the end test is what turns down trailing text: in
// "[1] 2" the list is skipped and the 2 is left over.
bool cursorAccepts(const std::string& text) {
    JsonCursor cursor(text);
    return cursor.skipValue() && cursor.atEnd();
}

// The JSON library's parser is the judge of what is JSON.
bool libraryAccepts(const std::string& text) { return nlohmann::json::accept(text); }

TEST(JsonCursor, AcceptsWhatTheJsonLibraryAccepts) {
    // The raw and escaped bytes probe the edges of UTF-8 and of surrogate pairs, where overlong
    // forms and lone halves are not valid. Texts with a zero byte are built with an explicit
    // length, since a plain literal would end at that byte.
    const std::vector<std::string> texts = {
        "null", "true", "false", "0", "-0", "12", "-12.5e+3", "1E2", "0.5", " \t\r\n[ 1 , 2 ] ",
        "{}", "[]", "{\"a\":{\"b\":[[],{}]}}", "\"\"", "\"a\\\"\\\\\\/\\b\\f\\n\\r\\t\"",
        "\"\\u00e9\\u20AC\"", "\"\\ud83d\\ude00\"", "\"\\u0000\"", "\"\xc3\xa9\xe2\x82\xac\"",
        "\"\xf0\x9f\x98\x80\"", "\"\xed\x9f\xbf\"", "\"\xf4\x8f\xbf\xbf\"", "\"\x7f\"",
        // Not JSON:
        "", " ", "nul", "nulls", "tru", "falsey", "01", "-", "1.", ".5", "1e", "1e+", "+1", "0x1",
        "[1,]", "[,1]", "{\"a\"}", "{\"a\":1,}", "{a:1}", "{\"a\" 1}", "[1 2]", "[", "]", "{",
        "\"abc", "\"a\x01\"", "\"\\x\"", "\"\\u12\"", "\"\\u12g4\"", "\"\\ud83d\"", "\"\\ud83dx\"",
        "\"\\ud83d\\u0041\"", "\"\\ude00\"", "\"\x80\"", "\"\xc0\x80\"", "\"\xc1\xbf\"", "\"\xc3\"",
        "\"\xe0\x80\x80\"", "\"\xe0\x9f\xbf\"", "\"\xed\xa0\x80\"", "\"\xf0\x80\x80\x80\"",
        "\"\xf4\x90\x80\x80\"", "\"\xf5\x80\x80\x80\"", "\"\xff\"", "[1] 2", "[1]]", "[1] x",
        "/* c */ 1", "1 // c", std::string("[1\0]", 4), std::string("\"a\0\"", 4), "NaN",
        "Infinity", "'a'"};
    // The expectation comes from the library for each text, so the valid and invalid groups in the
    // list are only for the reader.
    for (const std::string& text : texts)
        EXPECT_EQ(cursorAccepts(text), libraryAccepts(text)) << text;

    // Depth is not limited, and the cursor does not recurse.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    EXPECT_TRUE(cursorAccepts(deep));
    // Without its first bracket the text has one closing bracket too many, which must be noticed
    // after 199999 balanced levels.
    EXPECT_FALSE(cursorAccepts(deep.substr(1)));
}

// Every single-byte change of a document, at every depth, is judged as the library judges it.
TEST(JsonCursor, AgreesWithTheJsonLibraryOnEveryOneByteChange) {
    // Nested lists and objects, an escape, a two-byte character and several number forms give the
    // changes many different parser states to hit.
    const std::string document =
        R"({"a":[1,-2.5e3,{"b":null,"c":[true,false,"x\u00e9\n"]}],"d":{"e":[[0.125],[]]},)"
        "\"f\":\"\xc3\xa9\"}";
    // The zero byte is appended separately because the conversion from the literal stops at its
    // terminator.
    const std::string replacements = std::string("x\"{}[],:0-.e\\ \x80\xc3") + '\0';
    int rejected = 0;
    for (const std::string& text : testing::oneByteChanges(document, replacements)) {
        const bool accepted = libraryAccepts(text);
        // Counted so that the test can't pass on changes that happen to leave the document valid.
        rejected += accepted ? 0 : 1;
        EXPECT_EQ(cursorAccepts(text), accepted) << text;
    }
    EXPECT_GT(rejected, 1000); // the changes reach the rejecting paths
}

TEST(JsonCursor, StringsUnescapeAsTheLibraryReadsThem) {
    for (const std::string text :
         {"\"plain\"", "\"a\\\"b\\\\c\\/d\"", "\"\\b\\f\\n\\r\\t\"", "\"\\u00e9\\u00C9\\u20ac\"",
          "\"\\ud83d\\ude00!\"", "\"x\\u0000y\"", "\"\xc3\xa9\\u0041\xf0\x9f\x98\x80\""}) {
        JsonCursor cursor(text);
        // Starts filled to show that reading replaces the old content instead of appending to it.
        std::string value = "left over";
        ASSERT_TRUE(cursor.readString(value)) << text;
        EXPECT_TRUE(cursor.atEnd()) << text;
        EXPECT_EQ(value, nlohmann::json::parse(text).get<std::string>()) << text;
    }
}

TEST(JsonCursor, NumbersConvertAsTheLibraryConvertsThem) {
    // 2^60 + 2^36 + 1 rounds to a float one way straight from the integer and another through a
    // double; 2^63 and 2^64 leave the signed and unsigned integers.
    const std::vector<std::string> numbers = {"0",
                                              "-0",
                                              "-0.0",
                                              "7",
                                              "-7",
                                              "0.1",
                                              "1e2",
                                              "1E-2",
                                              "123456789",
                                              "16777217",
                                              "1152921573326323713",
                                              "-1152921573326323713",
                                              "9223372036854775807",
                                              "9223372036854775808",
                                              "-9223372036854775808",
                                              "-9223372036854775809",
                                              "18446744073709551615",
                                              "18446744073709551616",
                                              "0.10000000149011612",
                                              "3.4028234663852886e38",
                                              "1.7976931348623157e308",
                                              "2.2250738585072014e-308",
                                              "123456789012345678901234567890",
                                              "1e39"};
    for (const std::string& text : numbers) {
        const nlohmann::json value = nlohmann::json::parse(text);
        // None of the listed numbers is 0.5, so a read that reports success without storing a
        // value is caught.
        double asDouble = 0.5;
        JsonCursor doubles(text);
        ASSERT_TRUE(doubles.readDouble(asDouble)) << text;
        // Bits are compared because 0.0 == -0.0 would hide a lost sign: the library reads "-0" as
        // the integer 0, but "-0.0" as a negative zero.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(asDouble),
                  std::bit_cast<std::uint64_t>(value.get<double>()))
            << text;
        float asFloat = 0.5f;
        // A second cursor is needed, as the first one has already moved past the number.
        JsonCursor floats(text);
        // Both are finite doubles, so they pass the check above, but the largest float is about
        // 3.4e38. The listed 3.4028234663852886e38 is that largest float and must still be read.
        if (text == "1.7976931348623157e308" || text == "1e39") {
            EXPECT_FALSE(floats.readFloat(asFloat)) << text; // beyond the float
            continue;
        }
        ASSERT_TRUE(floats.readFloat(asFloat)) << text;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(asFloat),
                  std::bit_cast<std::uint32_t>(value.get<float>()))
            << text;
    }
    // The library reads these as infinite, which no camera or coordinate may be.
    for (const std::string text : {"1e400", "-1e400"}) {
        double number = 0.0;
        JsonCursor cursor(text);
        EXPECT_FALSE(cursor.readDouble(number)) << text;
    }
    // Below the double's normal numbers the cursor may leave the number to the library; what it
    // does read is the library's value.
    for (const std::string text : {"1e-400", "4.9e-324", "1e-310"}) {
        double number = 0.0;
        JsonCursor cursor(text);
        // A refusal is accepted here; only a value that is returned has to match.
        if (cursor.readDouble(number)) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(number),
                      std::bit_cast<std::uint64_t>(nlohmann::json::parse(text).get<double>()))
                << text;
        }
    }
    for (const std::string text : {"true", "null", "\"1\"", "[1]", "-", "01"}) {
        double number = 0.0;
        JsonCursor cursor(text);
        // Either result may fail the text: a reader may take the 0 of "01" as a number, and then
        // the remaining 1 keeps the cursor from the end.
        EXPECT_FALSE(cursor.readDouble(number) && cursor.atEnd()) << text;
    }
}

TEST(JsonCursor, WalksObjectsAndArraysMemberByMember) {
    const std::string text = R"( {"a" : [1, 2.5] , "skip":{"x":[null]}, "b":"t\"x"} )";
    JsonCursor cursor(text);
    std::vector<double> numbers;
    std::vector<std::string> keys;
    std::string b;
    // The callback has to consume the member's value before returning, since the walk goes on from
    // wherever the shared cursor then stands.
    ASSERT_TRUE(cursor.readObject([&](std::string_view key) {
        // Stores a copy, so the list doesn't depend on the memory behind the view.
        keys.emplace_back(key);
        if (key == "a")
            return cursor.readArray([&] {
                double number = 0.0;
                // A failed read is recorded as -1 while the walk continues, so it would show up in
                // the comparison of the numbers.
                numbers.push_back(cursor.readDouble(number) ? number : -1.0);
                return true;
            });
        if (key == "b")
            return cursor.readString(b);
        // Members of no interest must still be skipped, or the walk would meet "skip"'s object
        // where it expects a comma or the closing brace.
        return cursor.skipValue();
    }));
    EXPECT_TRUE(cursor.atEnd());
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "skip", "b"}));
    EXPECT_EQ(numbers, (std::vector<double>{1.0, 2.5}));
    EXPECT_EQ(b, "t\"x");

    // A member that returns false stops the walk there.
    JsonCursor stopped(text);
    int calls = 0;
    // The first call raises the counter to 1, which is not 0, so the callback returns false at
    // once; a second call would make the counter 2.
    EXPECT_FALSE(stopped.readObject([&](std::string_view) { return ++calls == 0; }));
    EXPECT_EQ(calls, 1);
    // The text starts with an object, so the array walk must refuse it.
    JsonCursor notAnArray(text);
    EXPECT_FALSE(notAnArray.readArray([] { return true; }));
}

} // namespace
} // namespace velloran::detail
