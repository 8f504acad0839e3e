/*
 * Checks which channels a strand's colour is read from and what colour results. The lookup returns
 * pointers to the channels of one source, the three colours or the melanin pair, and null for the
 * rest; the colour function then takes those pointers and a strand index.
 */
#include "operators/colorChannels.h"

#include "operatorFixtures.h"
#include "strands/HairColor.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(ColorChannels, PrefersTheThreeColourChannelsElseTheMelaninPair) {
    auto full = optest::wavyStrands(2, 3);
    for (const char* name : {"colorR", "colorG", "colorB", "melanin", "melaninRedness"})
        full->addStrandChannel(name, 0.5f);
    const ColorChannels colours = colorChannels(*full);
    EXPECT_EQ(colours.colorR, full->strandChannel("colorR"));
    EXPECT_EQ(colours.colorG, full->strandChannel("colorG"));
    EXPECT_EQ(colours.colorB, full->strandChannel("colorB"));
    // Both melanin channels exist here, yet they come back null: a complete colour triple shuts
    // the pair out.
    EXPECT_EQ(colours.melanin, nullptr);
    EXPECT_EQ(colours.melaninRedness, nullptr);
    // The flag picks the source asked about: false for the three colours, true for melanin, and
    // only the source in use answers true.
    EXPECT_TRUE(hasColorChannels(*full, false));
    EXPECT_FALSE(hasColorChannels(*full, true));

    auto partial = optest::wavyStrands(2, 3);
    partial->addStrandChannel("colorR", 0.5f);
    partial->addStrandChannel("colorG", 0.5f);
    partial->addStrandChannel("melanin", 0.3f);
    // The strand channels lack colorB. The point channels have all three names and must not fill
    // the gap, so the lookup falls back to melanin.
    partial->addPointChannel("colorR", 0.5f);
    partial->addPointChannel("colorG", 0.5f);
    partial->addPointChannel("colorB", 0.5f);
    const ColorChannels fallback = colorChannels(*partial);
    EXPECT_EQ(fallback.colorR, nullptr);
    EXPECT_EQ(fallback.melanin, partial->strandChannel("melanin"));
    EXPECT_EQ(fallback.melaninRedness, nullptr);
    EXPECT_FALSE(hasColorChannels(*partial, false));
    EXPECT_TRUE(hasColorChannels(*partial, true));
}

TEST(ColorChannels, AStrandsColourComesFromItsChannelsElseItsMelaninElseTheDefault) {
    auto coloured = optest::wavyStrands(2, 3);
    coloured->addStrandChannel("colorR", 0.1f);
    coloured->addStrandChannel("colorG", 0.2f);
    coloured->addStrandChannel("colorB", 0.3f);
    auto pigmented = optest::wavyStrands(2, 3);
    // The two strands get different values, so reading strand 1 must give 0.1; using strand 0's
    // 0.6 would fail.
    pigmented->addStrandChannel("melanin", 0.0f) = {0.6f, 0.1f};
    auto reddened = optest::wavyStrands(2, 3);
    reddened->addStrandChannel("melanin", 0.6f);
    reddened->addStrandChannel("melaninRedness", 0.9f);
    const auto plain = optest::wavyStrands(2, 3);
    const Vec3f white{1.0f, 1.0f, 1.0f};
    EXPECT_EQ(strandColor(colorChannels(*coloured), 1), (Vec3f{0.1f, 0.2f, 0.3f}));
    // This set has no melaninRedness channel, and 0.2 is the value expected in its place.
    EXPECT_EQ(strandColor(colorChannels(*pigmented), 1), hairColor(0.1f, 0.2f, white));
    EXPECT_EQ(strandColor(colorChannels(*reddened), 0), hairColor(0.6f, 0.9f, white));
    EXPECT_EQ(strandColor(colorChannels(*plain), 0), defaultHairColor());
}

} // namespace
} // namespace velloran
