/*
 * Pins the eight preset categories by name and order.
 */
#include "presets/presetCategories.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(PresetCategories, EightFixedCategoriesInMenuOrder) {
    const std::vector<std::string> expected = {"Hair",   "Fur",        "Feathers", "Scales",
                                               "Motion", "Techniques", "Games",    "Add-ons"};
    EXPECT_EQ(presetCategories(), expected);
    // Equal addresses show that the list is returned by reference and shared between calls, not
    // built anew.
    EXPECT_EQ(&presetCategories(), &presetCategories());
}

} // namespace
} // namespace velloran
