/*
 * Pins the hash functions to literal constants, so a change in mixing, byte order or padding fails
 * even if the functions still agree with one another. The byte hashes are also rebuilt from
 * hashMix and hashCombine, and the hex conversions are checked for round trips and rejected text.
 */
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <string>

namespace velloran {
namespace {

TEST(Hash, MixAndCombineGiveTheReferenceValues) {
    EXPECT_EQ(hashMix(0), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(hashMix(21878), 0xC058D8EFD57D2162ull);
    EXPECT_EQ(hashMix(11863), 0x29D8D899D59908F9ull);
    EXPECT_EQ(hashCombine(0, uint64_t{0}), 0x6E789E6AA1B965F4ull);
    EXPECT_EQ(hashCombine(0, 1.0f), 0xC3AE0184267EF988ull);
    // A float enters as its bit pattern widened to 64 bits, so zeros of opposite sign hash
    // differently although they compare equal.
    EXPECT_EQ(hashCombine(0, 1.0f), hashCombine(0, uint64_t{0x3F800000}));
    EXPECT_NE(hashCombine(0, -0.0f), hashCombine(0, 0.0f));
    EXPECT_NE(hashCombine(0, -0.0), hashCombine(0, 0.0));
}

TEST(Hash, ByteHashesFollowTheirFormulas) {
    EXPECT_EQ(hashBytes("abc", 3), 0x2EF48D10340F7FD9ull);
    const unsigned char zeros[8] = {};
    EXPECT_EQ(hashBytes(zeros, 8), 0x04EED2C315D84704ull);
    // A multiple of 8 still ends with one zero word.
    EXPECT_EQ(hashBytes(zeros, 8), hashCombine(hashCombine(hashMix(8), uint64_t{0}), uint64_t{0}));
    // Words are little-endian: "abc" is the word 0x636261.
    EXPECT_EQ(hashBytes("abc", 3), hashCombine(hashMix(3), uint64_t{0x636261}));
    EXPECT_EQ(hashBytes(nullptr, 0), hashCombine(hashMix(0), uint64_t{0}));

    EXPECT_EQ(hashString(0, "abc"), 0xE32E673825C2B42Dull);
    // The length is folded into the seed first; hashRawBytes adds none itself.
    EXPECT_EQ(hashString(7, "abc"), hashRawBytes(hashCombine(7, uint64_t{3}), "abc", 3));
    // Bytes count as unsigned: a sign-extended 0xff would enter as 2^64 - 1 instead of 255.
    const std::string high("\xff\x80", 2);
    EXPECT_EQ(hashRawBytes(5, high.data(), 2),
              hashCombine(hashCombine(5, uint64_t{255}), uint64_t{128}));
    // No bytes means no step at all, so the seed comes back unchanged, unlike hashBytes above.
    EXPECT_EQ(hashRawBytes(5, nullptr, 0), 5u);
    EXPECT_NE(hashString(0, "ab"), hashString(0, "ba"));
}

TEST(Hash, HexKeysAreSixteenLowercaseDigits) {
    EXPECT_EQ(hashToHex(0), "0000000000000000");
    EXPECT_EQ(hashToHex(255), "00000000000000ff");
    EXPECT_EQ(hashToHex(0x0123456789ABCDEFull), "0123456789abcdef");
    EXPECT_EQ(hashToHex(~uint64_t{0}), "ffffffffffffffff");
    for (const uint64_t value : {uint64_t{1}, uint64_t{0xDEADBEEF}, uint64_t{1} << 63})
        EXPECT_EQ(hexToHash(hashToHex(value)), value) << value;
}

TEST(Hash, HexTextsThatAreNotOneToSixteenDigitsReadAsZero) {
    struct Case {
        const char* text;
        uint64_t value;
    };
    // One bad character voids the whole text: "fg" gives 0, not the 15 of its valid start.
    const Case cases[] = {
        {"ff", 255},
        {"FF", 255},
        {"00000000000000ff", 255},
        {"F", 15},
        {"FfFfFfFfFfFfFfFf", ~uint64_t{0}},
        {"", 0},
        {"00000000000000fff", 0}, // 17 digits
        {"0x1f", 0},
        {"fg", 0},
        {" 1", 0},
        {"-1", 0},
        {"+1", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hexToHash(c.text), c.value) << '"' << c.text << '"';
}

} // namespace
} // namespace velloran
