/*
 * Checks that brush mode names parse and print consistently, that unknown names throw, and that
 * restoreBrushMode returns a brush to its state before smoothing.
 */
#include "brush/BrushMode.h"

#include "brush/BrushToolSettings.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

TEST(BrushMode, NamesAndAliasesParse) {
    const std::pair<const char*, BrushMode> cases[] = {
        {"comb", BrushMode::comb},      {"smooth", BrushMode::smooth},
        {"noise", BrushMode::noise},    {"direction", BrushMode::direction},
        {"move", BrushMode::slide},     {"clump", BrushMode::paint},
        {"attribute", BrushMode::paint}};
    for (const auto& [name, mode] : cases)
        EXPECT_EQ(parseBrushMode(name), mode) << name;
    // The round trip also fails if two modes share a name, since parsing could return only one of
    // them.
    for (int32_t value = 0; value <= 14; ++value)
        EXPECT_EQ(parseBrushMode(brushModeName(static_cast<BrushMode>(value))),
                  static_cast<BrushMode>(value));
    // Aliases work one way: "move" parses to slide, but slide prints under its own name.
    EXPECT_STREQ(brushModeName(BrushMode::slide), "slide");
    // Values just outside 0 to 14 fall back to "comb" instead of throwing, unlike an unknown name
    // when parsing.
    EXPECT_STREQ(brushModeName(static_cast<BrushMode>(15)), "comb");
    EXPECT_STREQ(brushModeName(static_cast<BrushMode>(-1)), "comb");
}

TEST(BrushMode, NamesCompareCaseSensitively) {
    try {
        parseBrushMode("Comb");
        FAIL() << "Comb parsed";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "unknown brush mode 'Comb'");
    }
}

TEST(BrushMode, RestoreUndoesTheSmoothingModifier) {
    BrushParams brush;
    brush.mode = BrushMode::smooth;
    restoreBrushMode(brush, BrushMode::twist);
    EXPECT_EQ(brush.mode, BrushMode::twist);
    // Shape keeps its mode under the modifier, so here only the tube flag shows whether the
    // restore worked.
    brush.mode = BrushMode::shape;
    brush.smoothTubes = true;
    restoreBrushMode(brush, BrushMode::shape);
    EXPECT_FALSE(brush.smoothTubes);
}

} // namespace
} // namespace velloran
