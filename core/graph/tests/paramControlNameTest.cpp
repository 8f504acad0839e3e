/*
 * Pins which parameter name an exposed control's JSON entry stands for, with empty text for an
 * entry that names none.
 */
#include "graph/paramControlName.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(ParamControlName, TextsVectorsAndOtherEntries) {
    // An array gives its first text less the last letter: tintX becomes tint, while x leaves
    // nothing. An array that starts with a number gives nothing either.
    const struct {
        const char* entry;
        const char* name;
    } cases[] = {
        {R"("len")", "len"}, {R"(["tintX","tintY","tintZ"])", "tint"},
        {R"(["x"])", ""},    {R"([""])", ""},
        {R"([3,"a"])", ""},  {"[]", ""},
        {"5", ""},           {R"({"a":"b"})", ""},
        {R"("")", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paramControlName(nlohmann::ordered_json::parse(c.entry)), c.name) << c.entry;
}

} // namespace
} // namespace velloran
