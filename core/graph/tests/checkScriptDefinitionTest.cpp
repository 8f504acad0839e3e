/*
 * Runs checkScriptDefinition on faulty node files and checks the JSON it returns: one error, with
 * the part it belongs to, its message, and a line and column that are 0 outside the script.
 */
#include "graph/checkScriptDefinition.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace velloran {
namespace {

TEST(CheckScriptDefinition, ListsOneErrorWithItsPartAndPlace) {
    EXPECT_EQ(
        checkScriptDefinition("[1]"),
        R"({"errors":[{"part":"json","message":"the node file is not valid JSON","line":0,"column":0}]})");
    EXPECT_EQ(
        checkScriptDefinition(R"({"script":"per point { }","params":[{"name":"P"}]})"),
        R"({"errors":[{"part":"header","message":"params[0]: 'P' is a name scripts read already (a built-in input): name the param otherwise","line":0,"column":0}]})");
    EXPECT_EQ(
        checkScriptDefinition(R"({"script":"per point { }"})"),
        R"({"errors":[{"part":"header","message":"not a node file: it has no \"vlnode\" format number","line":0,"column":0}]})")
        << "the node file header is checked too";
    const nlohmann::json compile = nlohmann::json::parse(
        checkScriptDefinition(R"({"script":"per point {\n  P += ;\n}","writes":["P"]})"));
    ASSERT_EQ(compile["errors"].size(), 1u);
    EXPECT_EQ(compile["errors"][0]["part"], "script");
    EXPECT_EQ(compile["errors"][0]["line"], 2);
    EXPECT_GT(compile["errors"][0]["column"].get<int>(), 0);
    // The place is given in its own fields, so the message mustn't repeat it.
    EXPECT_EQ(compile["errors"][0]["message"].get<std::string>().find("(line"), std::string::npos);
}

} // namespace
} // namespace velloran
