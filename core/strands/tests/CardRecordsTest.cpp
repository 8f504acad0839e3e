/*
 * Checks the two parsers of card texts against literal tables, then writes strand hashes as text
 * and parses that text back to the same entries.
 */
#include "strands/CardRecords.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using Entries = std::map<std::string, std::string>;

TEST(CardRecords, ParsesTheBakeManifest) {
    struct Case {
        const char* text;
        Entries expected;
    };
    // An entry splits at its first '=', so "C=x=y" gives C the value "x=y". A piece without '=' is
    // dropped, a repeated key keeps its last value, and an empty key or value is kept.
    const Case cases[] = {
        {"A=1;B;C=x=y;A=2", {{"A", "2"}, {"C", "x=y"}}},
        {"Coverage=maps/Coverage.tga;", {{"Coverage", "maps/Coverage.tga"}}},
        {"Coverage=;=v", {{"Coverage", ""}, {"", "v"}}},
        {"", {}},
        {";;", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseCardMaps(c.text), c.expected) << c.text;
}

TEST(CardRecords, ParsesStrandHashesAtTheLastColon) {
    struct Case {
        const char* text;
        Entries expected;
    };
    const Case cases[] = {
        {"a:b:7,c:9", {{"a:b", "7"}, {"c", "9"}}},
        {"x", {}},
        {"c:1,x,c:2,", {{"c", "2"}}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseCardStrandHashes(c.text), c.expected) << c.text;
}

TEST(CardRecords, StrandHashesTextReadsBackAsWritten) {
    EXPECT_EQ(cardStrandHashesText({}), "");
    // A name with a colon of its own and the largest 64-bit hash: both survive the round trip, as
    // the split is at the last colon and hashes stay text.
    const std::vector<CardGroup> groups{{"cards:front", 3, 6, 1, 0, 18446744073709551615ull},
                                        {"back", 1, 2, 0, 0, 42}};
    const std::string text = cardStrandHashesText(groups);
    EXPECT_EQ(text, "cards:front:18446744073709551615,back:42");
    EXPECT_EQ(parseCardStrandHashes(text),
              (Entries{{"cards:front", "18446744073709551615"}, {"back", "42"}}));
}

} // namespace
} // namespace velloran
