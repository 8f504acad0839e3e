/*
 * Joins two small strand sets and checks how a look channel that only one side carries is filled
 * in on the other. The joined channels list a's values first and b's after them, so each expected
 * vector reads as two runs. Melanin and redness fall back to fixed numbers, strand colour to a
 * colour worked out from the side's own melanin, and point colour to the strand's own colour.
 */
#include "operators/carryLookChannels.h"

#include "operatorFixtures.h"
#include "strands/HairColor.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// a joined with b, then the carry, as Merge does it.
StrandSet joinedWithCarry(const StrandSet& a, const StrandSet& b) {
    StrandSet joined(a);
    joined.append(b);
    carryLookChannels(a, b, joined);
    return joined;
}

void addStrandColour(StrandSet& strands, Vec3f colour) {
    strands.addStrandChannel("colorR", colour.x);
    strands.addStrandChannel("colorG", colour.y);
    strands.addStrandChannel("colorB", colour.z);
}

TEST(CarryLookChannels, MelaninAndRednessOnOneSideOnlyReadTheirFixedValuesOnTheOther) {
    const auto a = optest::wavyStrands(2, 3);
    const auto b = optest::wavyStrands(3, 2);
    a->addStrandChannel("melanin", 0.9f);
    b->addStrandChannel("melaninRedness", 0.7f);
    // The 0.4 is also the channel's declared default, so a's two strands read 0.4 too, and no
    // fixed value comes in.
    b->addStrandChannel("tone", 0.4f);
    const StrandSet joined = joinedWithCarry(*a, *b);
    EXPECT_EQ(*joined.strandChannel("melanin"),
              (std::vector<float>{0.9f, 0.9f, 0.35f, 0.35f, 0.35f}));
    EXPECT_EQ(*joined.strandChannel("melaninRedness"),
              (std::vector<float>{0.2f, 0.2f, 0.7f, 0.7f, 0.7f}));
    EXPECT_EQ(*joined.strandChannel("tone"), (std::vector<float>{0.4f, 0.4f, 0.4f, 0.4f, 0.4f}))
        << "other channels keep their declared default";
}

TEST(CarryLookChannels, ColourOnOneSideGivesTheOtherItsOwnHairColour) {
    const Vec3f white{1.0f, 1.0f, 1.0f};
    struct Case {
        const char* what;
        bool bHasMelanin;
        Vec3f expected;
    };
    // b never declares melaninRedness, so the expected colour takes the fixed redness of 0.2.
    const Case cases[] = {
        {"melanin", true, hairColor(0.6f, 0.2f, white)},
        {"no melanin", false, defaultHairColor()},
    };
    for (const Case& c : cases) {
        const auto a = optest::wavyStrands(1, 3);
        const auto b = optest::wavyStrands(2, 2);
        addStrandColour(*a, {0.1f, 0.2f, 0.3f});
        if (c.bHasMelanin)
            b->addStrandChannel("melanin", 0.6f);
        const StrandSet joined = joinedWithCarry(*a, *b);
        const std::vector<float>& red = *joined.strandChannel("colorR");
        EXPECT_EQ(red[0], 0.1f) << c.what;
        // Strand 0 is a's and strands 1 and 2 are b's; red is checked on one and blue on the
        // other, so both get looked at.
        EXPECT_EQ(red[2], c.expected.x) << c.what;
        EXPECT_EQ((*joined.strandChannel("colorB"))[1], c.expected.z) << c.what;
    }
}

TEST(CarryLookChannels, PointColourOnOneSideFillsTheOthersPointsWithItsStrandColour) {
    const auto a = optest::wavyStrands(1, 2);
    // Strands of three and two points make the fill visible: 0.25 has to appear three times and
    // 0.75 twice.
    const auto b = optest::wavyStrands({3, 2});
    for (const char* name : {"colorR", "colorG", "colorB"})
        a->addPointChannel(name, 0.5f);
    std::vector<float>& red = b->addStrandChannel("colorR", 0.0f);
    red = {0.25f, 0.75f};
    b->addStrandChannel("colorG", 0.0f);
    b->addStrandChannel("colorB", 0.0f);
    const StrandSet joined = joinedWithCarry(*a, *b);
    EXPECT_EQ(*joined.pointChannel("colorR"),
              (std::vector<float>{0.5f, 0.5f, 0.25f, 0.25f, 0.25f, 0.75f, 0.75f}));
    // b's strand colour on a's side comes from a's own (missing) melanin.
    EXPECT_EQ((*joined.strandChannel("colorR"))[0], defaultHairColor().x);
}

} // namespace
} // namespace velloran
