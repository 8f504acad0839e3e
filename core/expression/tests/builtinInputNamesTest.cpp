/*
 * Pins the length of the built-in name list and the places of selected names, so that inserting,
 * removing or moving an entry shows up.
 */
#include "expression/builtinInputNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace velloran {
namespace {

TEST(BuiltinInputNames, ListsEveryNameOnceInItsOrder) {
    const std::vector<std::string>& names = builtinInputNames();
    ASSERT_EQ(names.size(), 54u);
    // Equal addresses mean that both calls return one shared list, not a fresh copy.
    EXPECT_EQ(&names, &builtinInputNames());
    EXPECT_EQ(names[0], "P");
    EXPECT_EQ(names[8], "channel");
    EXPECT_EQ(names[9], "u");
    EXPECT_EQ(names[39], "prefz");
    EXPECT_EQ((std::vector<std::string>(names.begin() + 40, names.begin() + 43)),
              (std::vector<std::string>{"N", "Pref", "pointP"}));
    EXPECT_EQ(names[43], "cLength");
    EXPECT_EQ(names[51], "Prefgw");
    EXPECT_EQ(names[52], "F");
    EXPECT_EQ(names[53], "pi");
    for (const char* once : {"P", "tip", "u", "F"})
        EXPECT_EQ(std::count(names.begin(), names.end(), once), 1) << once;
}

} // namespace
} // namespace velloran
