/*
 * Compares paletteColor and guideLevelColor with tables of worked results.
 */
#include "display/guideColors.h"

#include "guideFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

TEST(PaletteColor, WrapsTheLevelAndFallsBackToBlue) {
    const std::vector<Vec3f> palette{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    struct Case {
        int index;
        Vec3f want;
    };
    // The index is taken modulo the three colours, below zero too: 4 gives entry 1, green, and -3
    // gives entry 0, red. The zero tolerance asks for the entry's exact value.
    const Case cases[] = {{0, {1, 0, 0}}, {2, {0, 0, 1}}, {4, {0, 1, 0}}, {-3, {1, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        test::expectNear(paletteColor(palette, c.index), c.want, 0.0f);
    }
    test::expectNear(paletteColor({}, 3), {0.02f, 0.2f, 0.92f}, 0.0f);
}

TEST(GuideLevelColor, TurnsTheHueAndBrightensPerLevel) {
    struct Case {
        const char* name;
        Vec3f base;
        int level;
        Vec3f want;
    };
    // Grey shows the brightness step alone: 0.5 becomes 0.68, a gain of 0.18 per level. Black at
    // level 3 would gain 0.54 but stops at 0.5, and 0.888 at level 1 stops at 1 instead of
    // reaching 1.068.
    const Case cases[] = {
        {"level 0 is the base", {0.3f, 0.2f, 0.1f}, 0, {0.3f, 0.2f, 0.1f}},
        {"blue largest, level 1", {0.0097f, 0.184f, 0.888f}, 1, {0.630818f, 0.117744f, 1.0f}},
        {"blue largest, level 2", {0.0097f, 0.184f, 0.888f}, 2, {1.0f, 0.224564f, 0.719642f}},
        {"red largest, dividend negative", {0.8f, 0.2f, 0.4f}, 1, {0.98f, 0.617224f, 0.32438f}},
        {"green largest", {0.2f, 0.9f, 0.1f}, 5, {1.0f, 0.377778f, 0.517778f}},
        {"grey keeps no hue", {0.5f, 0.5f, 0.5f}, 1, {0.68f, 0.68f, 0.68f}},
        {"black: no saturation, value capped by 0.5", {0, 0, 0}, 3, {0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::expectNear(guideLevelColor(c.base, c.level), c.want, 2e-5f);
    }
}

} // namespace
} // namespace velloran
