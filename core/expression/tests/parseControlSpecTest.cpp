/*
 * Checks which variables of a JSON text are reported as tied to a control, flattening each binding
 * to a pair for comparison.
 */
#include "expression/parseControlSpec.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace velloran {
namespace {

using VariableControlPairs = std::vector<std::pair<std::string, std::string>>;

// Text that is no JSON object gives an empty list, not an error. A control counts only as a
// non-empty string, needs no value beside it, and bindings come sorted by variable, so b precedes
// z.
TEST(ParseControlSpec, ListsTheVariablesTiedToControls) {
    const struct {
        const char* text;
        VariableControlPairs bindings;
    } cases[] = {
        {"", {}},
        {"{}", {}},
        {"nope", {}},
        {"[1, 2]", {}},
        {R"({"gain": {"value": 0.25, "control": "gain"}, "a": 1})", {{"gain", "gain"}}},
        {R"({"z": {"control": "zc"}, "b": {"control": "bc"}})", {{"b", "bc"}, {"z", "zc"}}},
        {R"({"a": {"control": ""}})", {}},
        {R"({"a": {"control": 5}})", {}},
        {R"({"2 x": {"control": "c"}})", {{"2 x", "c"}}},
    };
    for (const auto& c : cases) {
        VariableControlPairs got;
        for (const ControlBinding& binding : parseControlSpec(c.text))
            got.emplace_back(binding.variable, binding.control);
        EXPECT_EQ(got, c.bindings) << c.text;
    }
}

} // namespace
} // namespace velloran
