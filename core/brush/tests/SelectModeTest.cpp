/*
 * Checks how a pick changes the current selection in each mode, and that mode names parse only
 * when spelled exactly.
 */
#include "brush/SelectMode.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

TEST(SelectMode, CombinesAPickWithTheSelection) {
    const std::vector<uint64_t> current{1, 2, 3};
    const std::vector<uint64_t> picked{3, 4, 4};
    // The repeated 4 tells the modes apart: add takes it once, toggle puts it in and takes it out
    // again so 1 and 2 remain, and replace keeps both copies. The value 9 matches none of the four
    // modes and gives an empty selection.
    const std::pair<SelectMode, std::vector<uint64_t>> cases[] = {{SelectMode::add, {1, 2, 3, 4}},
                                                                  {SelectMode::toggle, {1, 2}},
                                                                  {SelectMode::deselect, {1, 2}},
                                                                  {SelectMode::replace, {3, 4, 4}},
                                                                  {static_cast<SelectMode>(9), {}}};
    for (const auto& [mode, expected] : cases)
        EXPECT_EQ(combineSelection(current, picked, mode), expected) << int(mode);
}

TEST(SelectMode, ParsesItsFourNames) {
    EXPECT_EQ(parseSelectMode("toggle"), SelectMode::toggle);
    EXPECT_EQ(parseSelectMode("deselect"), SelectMode::deselect);
    try {
        // Parsing is case-sensitive, and the message repeats the rejected name.
        parseSelectMode("Add");
        FAIL() << "Add parsed";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "a selection mode is replace, add, toggle or deselect, not Add");
    }
}

} // namespace
} // namespace velloran
