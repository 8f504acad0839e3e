#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velloran {

// A variable of an Expression node tied to a Control node.
struct ControlBinding {
    std::string variable;
    std::string control;
};

// The members of an Expression node's "variables" text whose value is an object with a
// non-empty text "control", in member-name order. Malformed or non-object text gives none;
// never throws for bad input.
std::vector<ControlBinding> parseControlSpec(std::string_view text);

} // namespace velloran
