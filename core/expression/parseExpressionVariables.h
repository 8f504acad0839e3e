#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velloran {

// A named number an expression reads as a constant; a vector is handed in as six entries, its
// name followed by ".x", ".r", ".y", ".g", ".z" and ".b".
struct ExpressionVariable {
    std::string name;
    float value = 0.0f;
};

// The variables of an Expression node's "variables" text: a JSON object whose members are
// numbers, objects with a numeric "value", or arrays of three numbers, in member-name order.
// A null stands for 0 wherever a number may. The empty text gives none. Throws ExpressionError
// for anything else or for a member name that is not letters, digits and "_".
std::vector<ExpressionVariable> parseExpressionVariables(std::string_view text);

} // namespace velloran
