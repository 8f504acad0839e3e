#pragma once

#include <string>

namespace velloran {

// The kind of a whole-node value, as a Value port carries it. The numbers are stored in memory
// only; files carry the names.
enum class ValueKind : int {
    any = 0,
    number = 1,
    integer = 2,
    boolean = 3,
    vec3 = 4,
    choice = 5,
    text = 6
};

// "any", "number", "integer", "bool", "vec3", "choice" or "text"; "any" for a number outside
// the enumeration.
std::string valueKindName(ValueKind kind);

// The kind of that exact, case-sensitive name. Throws GraphError for any other text.
ValueKind valueKindFromName(const std::string& name);

// Whether a Value output of kind `output` may feed a Value input of kind `input`: any matches
// everything, numbers, integers and bools feed each other and vec3, choices and texts feed each
// other, a vec3 feeds only vec3.
bool valueKindsCompatible(ValueKind output, ValueKind input);

} // namespace velloran
