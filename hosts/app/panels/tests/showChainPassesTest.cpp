/*
 * Checks showChainPasses, which decides whether a row is shown by testing its own condition and
 * then those of the rows controlling it. The fixture holds the rows and the current values, and
 * each test edits the values between calls to see which rows change.
 */
#include "app/panels/showChainPasses.h"

#include <gtest/gtest.h>

#include <map>

namespace velloran::app {
namespace {

using nlohmann::json;

json when(const char* param, const char* text) { return {{"param", param}, {"in", {text}}}; }

class showChainPassesTest : public ::testing::Test {
protected:
    // The row is an index into links, so the order in which a test lists its links matters. A name
    // without a value is answered with a JSON null.
    bool passes(std::size_t row) const {
        return showChainPasses(links, row, [this](const std::string& name) {
            const auto found = values.find(name);
            return found == values.end() ? json() : found->second;
        });
    }

    std::vector<ShowLink> links;
    std::map<std::string, json> values;
};

TEST_F(showChainPassesTest, FollowsTheControllingRowsConditions) {
    // style -> tight -> tightness; free has no condition; orphan names a parameter with no row.
    links = {{"style", nullptr},
             {"tight", when("style", "curly")},
             {"tightness", when("tight", "true")},
             {"free", nullptr},
             {"orphan", when("elsewhere", "on")}};
    // The boolean true has to match the condition's text "true", just as the number 1 matches "1"
    // in the loop test.
    values = {{"style", "curly"}, {"tight", true}, {"elsewhere", "on"}};
    for (std::size_t row = 0; row < links.size(); ++row)
        EXPECT_TRUE(passes(row)) << links[row].name;

    // tight itself is still true, so row 2 meets its own condition and fails only one step further
    // up, at style.
    values["style"] = "plain";
    EXPECT_FALSE(passes(1)) << "its own condition fails";
    EXPECT_FALSE(passes(2)) << "its controller's condition fails";
    EXPECT_TRUE(passes(0));

    values["elsewhere"] = "off";
    EXPECT_FALSE(passes(4)) << "a parameter without a row still decides its own condition";
}

TEST_F(showChainPassesTest, ALoopPassesOnceItHasExaminedMoreConditionsThanRows) {
    links = {{"a", when("b", "1")}, {"b", when("a", "1")}};
    values = {{"a", 1}, {"b", 1}};
    EXPECT_TRUE(passes(0));
    EXPECT_TRUE(passes(1));
    // Row a still passes its own condition, as b is 1; the walk must go on to b's condition on a
    // to fail.
    values["a"] = 0;
    EXPECT_FALSE(passes(0)) << "the loop's second condition fails";
}

} // namespace
} // namespace velloran::app
