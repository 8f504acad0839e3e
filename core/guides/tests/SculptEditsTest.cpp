/*
 * Checks how sculpt keys, held per guide under a node name, are read from JSON, written, looked up
 * and hashed. The flat number array of a guide is cut into keys of four; a guide without a full
 * key disappears, and so does a node left without guides. Writing and reading back therefore loses
 * empty nodes and replaces non-finite numbers, and the tests expect that reduced form.
 */
#include "guides/SculptEdits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace velloran {
namespace {

using Keys = std::vector<SculptKey>;

std::string sculptEditsReadError(const std::string& text) {
    // std::out_of_range is not derived from std::invalid_argument, so an id too large for stoull
    // passes only if the reader turns that error into this type.
    try {
        SculptEdits::fromJson(text);
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "no error";
}

TEST(SculptEdits, ReadsKeysFourNumbersAtATime) {
    struct Case {
        const char* what;
        const char* text;
        SculptData expected;
    };
    // Seven numbers hold one full key, and the last three are ignored. An array too short for a
    // key is skipped before its id is parsed, so "abc" passes here but is refused in the next
    // test. Keys are sorted after reading: the one at 0.25 follows 0.75 in the text and comes
    // first in the result. Nulls become 0, 0, 0 and 1 by their place in the key.
    const Case cases[] = {
        {"blank", " \t\r\n", {}},
        {"empty object", "{}", {}},
        {"seven numbers give one key",
         R"({"s":{"guides":{"42":[0.5,0.1,0.2,2,9,9,9]}}})",
         {{"s", SculptEdits{{{42, Keys{{0.5f, 0.1f, 0.2f, 2.0f}}}}}}}},
        {"three numbers give none, whatever the id", R"({"s":{"guides":{"abc":[1,2,3]}}})", {}},
        {"keys sorted by t, booleans as numbers",
         R"({"s":{"guides":{"1":[0.75,0,0,1,0.25,true,false,1]}}})",
         {{"s", SculptEdits{{{1, Keys{{0.25f, 1, 0, 1}, {0.75f, 0, 0, 1}}}}}}}},
        {"missing, empty or short guides give no node",
         R"({"a":{},"b":{"guides":{}},"c":{"guides":{"1":[1]}},"d":{"other":1}})",
         {}},
        {"7 and 07 are one guide, the later member winning",
         R"({"s":{"guides":{"07":[0,0,0,2],"7":[0,0,0,3]}}})",
         {{"s", SculptEdits{{{7, Keys{{0, 0, 0, 3}}}}}}}},
        {"a non-array value is skipped", R"({"s":{"guides":{"1":5,"2":"x"}}})", {}},
        {"null numbers take the key's defaults",
         R"({"s":{"guides":{"3":[null,null,null,null,0.5,null,0.2,null]}}})",
         {{"s", SculptEdits{{{3, Keys{{0, 0, 0, 1}, {0.5f, 0, 0.2f, 1}}}}}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SculptEdits::fromJson(c.text), c.expected) << c.what;
}

TEST(SculptEdits, RefusesBadSectionsWithThePrefix) {
    EXPECT_EQ(sculptEditsReadError("[]"), "sculptData: not an object");
    EXPECT_EQ(sculptEditsReadError(R"({"s":{"guides":{"abc":[0,0,0,1]}}})"),
              "sculptData: invalid stoull argument");
    // This id is 2^64, one more than the largest unsigned 64-bit number.
    EXPECT_EQ(sculptEditsReadError(R"({"s":{"guides":{"18446744073709551616":[0,0,0,1]}}})"),
              "sculptData: stoull argument out of range");
    // Only the prefix is compared for these. The last text has an object with four members in
    // place of the array, which is refused, while the scalars 5 and "x" above are skipped.
    for (const char* text :
         {"{", R"({"s":[1]})", R"({"s":{"guides":{"1":["a",0,0,1]}}})",
          R"({"s":{"guides":[[0,0,0,1]]}})", R"({"s":{"guides":{"1":{"a":1,"b":2,"c":3,"d":4}}}})"})
        EXPECT_EQ(sculptEditsReadError(text).rfind("sculptData: ", 0), 0u)
            << text << ": " << sculptEditsReadError(text);
}

TEST(SculptEdits, WritesWhatItReads) {
    const SculptData data{
        {"b", SculptEdits{{{9, Keys{{0.1f, 0, 0, 1}}}, {10, Keys{{0, 1, 2, 3}, {1, 0, 0, 1}}}}}},
        {"a", SculptEdits{}},
    };
    const std::string text = SculptEdits::toJson(data);
    // Ids are object keys and sort as text, so "10" comes before "9". Node "a" has no guides and
    // is not written.
    EXPECT_EQ(text, R"({"b":{"guides":{"10":[0.0,1.0,2.0,3.0,1.0,0.0,0.0,1.0],)"
                    R"("9":[0.10000000149011612,0.0,0.0,1.0]}}})");
    // The empty node cannot come back from the text, so it is removed before comparing.
    SculptData withoutEmpty = data;
    withoutEmpty.erase("a");
    EXPECT_EQ(SculptEdits::fromJson(text), withoutEmpty);
    EXPECT_EQ(SculptEdits::toJson({}), "{}");
}

TEST(SculptEdits, NonFiniteNumbersSurviveWriteAndRead) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN stands in the first and last places of the key, which have different defaults: they
    // return as 0 and 1, and the infinity returns as 0.
    const SculptData data{{"s", SculptEdits{{{5, Keys{{nan, 0.5f, inf, nan}, {0.5f, 0, 0, 2}}}}}}};
    const SculptData read = SculptEdits::fromJson(SculptEdits::toJson(data));
    const SculptEdits* edits = SculptEdits::find(read, "s");
    ASSERT_NE(edits, nullptr);
    const Keys& keys = edits->guides.at(5);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], (SculptKey{0, 0.5f, 0, 1}));
    EXPECT_EQ(keys[1], (SculptKey{0.5f, 0, 0, 2}));
}

TEST(SculptEdits, FindsNodesAndNamesTheirInput) {
    const SculptData data{{"c/s", SculptEdits{{{1, Keys{{0, 0, 0, 2}}}}}}};
    ASSERT_NE(SculptEdits::find(data, "c/s"), nullptr);
    EXPECT_EQ(SculptEdits::find(data, "c/s")->guides.size(), 1u);
    // The whole name has to match; the last piece of "c/s" is not enough.
    EXPECT_EQ(SculptEdits::find(data, "s"), nullptr);
    EXPECT_EQ(sculptKey("c/s"), "sculpt:c/s");
}

TEST(SculptEdits, HashFollowsEveryBitOfTheKeys) {
    const SculptEdits base{{{1, Keys{{0.5f, 0, 0, 1}}}}};
    // The literal fixes the hash of empty edits, so a change of the hashing shows even when the
    // comparisons below still hold.
    EXPECT_EQ(SculptEdits::hash(SculptEdits{}), 0xe436eb9a4c95edd4ull);
    EXPECT_EQ(SculptEdits::hash(base), SculptEdits::hash(SculptEdits{base}));
    // Each differs from base in one respect: the guide id, the sign of a zero, a repeated key, or
    // the last number.
    const SculptEdits others[] = {
        SculptEdits{{{2, Keys{{0.5f, 0, 0, 1}}}}},
        SculptEdits{{{1, Keys{{0.5f, -0.0f, 0, 1}}}}},
        SculptEdits{{{1, Keys{{0.5f, 0, 0, 1}, {0.5f, 0, 0, 1}}}}},
        SculptEdits{{{1, Keys{{0.5f, 0, 0, 1.5f}}}}},
    };
    for (const SculptEdits& other : others)
        EXPECT_NE(SculptEdits::hash(other), SculptEdits::hash(base));
}

} // namespace
} // namespace velloran
