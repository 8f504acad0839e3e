/*
 * Checks the text of a new script node file, built from a label and an author, and that
 * checkScriptDefinition accepts it.
 */
#include "graph/scriptNodeTemplate.h"

#include "graph/checkScriptDefinition.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace velloran {
namespace {

using Json = nlohmann::ordered_json;

TEST(ScriptNodeTemplate, StartsFromMyScript) {
    // A label of blanks falls back to "My Script", and a blank author leaves the key out and gives
    // the id the prefix "my".
    const std::string text = scriptNodeTemplate("  ", "");
    const Json file = Json::parse(text);
    EXPECT_EQ(file["label"], "My Script");
    EXPECT_EQ(file["id"], "my.my_script");
    EXPECT_FALSE(file.contains("author"));
    // The size must be written as a decimal number, not as 20.
    EXPECT_EQ(file["size"].dump(), "20.0");
    const std::string script = file["script"].get<std::string>();
    EXPECT_EQ(script.size(), 253u);
    EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), 6);
    EXPECT_EQ(
        file["params"].dump(),
        R"([{"name":"amount","type":"length","label":"Amount","default":0.5,"min":0,"softMax":3,"mappable":true,"description":"How far the tips move out"}])");
    EXPECT_EQ(text.substr(0, 16), "{\n  \"vlnode\": 1,") << "indented by two spaces";
    EXPECT_EQ(checkScriptDefinition(text), R"({"errors":[]})");

    // Both names are trimmed; the id joins them in lower case with an underscore for the space.
    const Json named = Json::parse(scriptNodeTemplate(" Tip Push ", " Ann "));
    EXPECT_EQ(named["id"], "ann.tip_push");
    EXPECT_EQ(named["label"], "Tip Push");
    EXPECT_EQ(named["author"], "Ann");
}

} // namespace
} // namespace velloran
