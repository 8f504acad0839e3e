/*
 * Feeds hand-built JSON entries to paramSection and namedParamGroups, checking where one parameter
 * lands and which group names a whole list yields.
 */
#include "app/panels/paramSection.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

using nlohmann::json;

TEST(paramSection, AdvancedFirstThenTheGroupWhenGroupsAreUsed) {
    struct Case {
        json param;
        std::string withGroups;
        std::string withoutGroups;
    };
    // A true advanced flag beats the group and holds even with groups off. The text "yes" does not
    // count as true, and a group that is a number counts as no group.
    const Case cases[] = {
        {{{"name", "a"}}, "", ""},
        {{{"group", "Shape"}}, "Shape", ""},
        {{{"group", "Shape"}, {"advanced", true}}, "Advanced", "Advanced"},
        {{{"group", "Advanced"}}, "Advanced", "Advanced"},
        {{{"group", "Shape"}, {"advanced", "yes"}}, "Shape", ""},
        {{{"group", 3}}, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(paramSection(c.param, true), c.withGroups) << c.param.dump();
        EXPECT_EQ(paramSection(c.param, false), c.withoutGroups) << c.param.dump();
    }
}

TEST(namedParamGroups, ListsEachGroupOnceInOrderOfFirstUse) {
    // Look is used twice but listed once. Advanced is left out, and so is Curl, because its one
    // entry is an advanced one.
    const json params = {{{"group", "Look"}},     {{"name", "free"}},
                         {{"group", "Shape"}},    {{"group", "Look"}},
                         {{"group", "Advanced"}}, {{"group", "Curl"}, {"advanced", true}}};
    EXPECT_EQ(namedParamGroups(params), (std::vector<std::string>{"Look", "Shape"}));
    EXPECT_TRUE(namedParamGroups(json::object()).empty());
}

} // namespace
} // namespace velloran::app
