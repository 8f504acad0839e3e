/*
 * Checks how StrandLook chooses a strand's colour from the channels a StrandSet carries. Picked
 * colour comes first, then melanin, then the default hair colour, and a channel whose length does
 * not fit the set counts as absent. Per-point colour is laid over the base colour only when all
 * three of its channels fit.
 */
#include "operators/look/StrandLook.h"

#include "operatorFixtures.h"
#include "strands/HairColor.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::wavyStrands;

TEST(StrandLook, BaseColourFallsBackChannelByChannel) {
    struct Case {
        const char* what;
        bool colorR, colorG, colorB, melanin, redness;
        Vec3f expected;
    };
    const Vec3f picked{0.1f, 0.2f, 0.3f};
    // Colour counts only as a complete triple: with colorB missing, colorR and colorG are ignored
    // and melanin 0.6 with redness 0.7 decides. Melanin without a redness channel uses redness
    // 0.2.
    const Case cases[] = {
        {"all three colour channels", true, true, true, true, true, picked},
        {"colorR and colorG without colorB", true, true, false, true, true,
         hairColor(0.6f, 0.7f, Vec3f{1, 1, 1})},
        {"melanin alone", false, false, false, true, false, hairColor(0.6f, 0.2f, Vec3f{1, 1, 1})},
        {"no look channel", false, false, false, false, false, defaultHairColor()},
        {"colour without melanin", true, true, true, false, false, picked},
    };
    for (const Case& c : cases) {
        auto strands = wavyStrands(2, 3);
        if (c.colorR)
            strands->addStrandChannel("colorR", picked.x);
        if (c.colorG)
            strands->addStrandChannel("colorG", picked.y);
        if (c.colorB)
            strands->addStrandChannel("colorB", picked.z);
        if (c.melanin)
            strands->addStrandChannel("melanin", 0.6f);
        if (c.redness)
            strands->addStrandChannel("melaninRedness", 0.7f);
        const StrandLook look(*strands);
        EXPECT_EQ(look.baseColor(1), c.expected) << c.what;
    }
}

TEST(StrandLook, IgnoresChannelsOfTheWrongLength) {
    auto strands = wavyStrands(2, 3);
    strands->addStrandChannel("melanin", 0.6f);
    // Leaves three values for two strands, so the redness is dropped and the base colour below
    // falls back to 0.2.
    strands->addStrandChannel("melaninRedness", 0.7f).push_back(0.0f);
    strands->addPointChannel("colorR", 0.1f);
    // Two strands of three points need six values; this leaves five.
    strands->addPointChannel("colorG", 0.2f).pop_back();
    strands->addPointChannel("colorB", 0.3f);
    const StrandLook stale(*strands);
    EXPECT_EQ(stale.pointR, nullptr) << "one short per-point channel drops all three";
    EXPECT_EQ(stale.melaninRedness, nullptr);
    const Vec3f base = stale.baseColor(0);
    EXPECT_EQ(base, hairColor(0.6f, 0.2f, Vec3f{1, 1, 1}));
    // With the point colours dropped, pointColor hands back the base it was given.
    EXPECT_EQ(stale.pointColor(4, base), base);

    // Adding the channel again brings it back to full length; point 4 gets its own value so the
    // result shows which point was read.
    strands->addPointChannel("colorG", 0.2f)[4] = 0.9f;
    const StrandLook fitting(*strands);
    EXPECT_EQ(fitting.pointColor(4, base), (Vec3f{0.1f, 0.9f, 0.3f}));
}

} // namespace
} // namespace velloran
