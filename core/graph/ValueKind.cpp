/*
 * Converts value kinds to and from their names and decides which output may feed which input. Both
 * name lookups use one table indexed by the enumeration's numbers, so its order must follow the
 * enumeration.
 */
#include "graph/ValueKind.h"

#include "graph/GraphError.h"

#include <array>

namespace velloran {

namespace {

constexpr std::array<const char*, 7> kValueKindNames = {"any",  "number", "integer", "bool",
                                                        "vec3", "choice", "text"};

bool isNumeric(ValueKind kind) {
    return kind == ValueKind::number || kind == ValueKind::integer || kind == ValueKind::boolean;
}

bool isText(ValueKind kind) { return kind == ValueKind::choice || kind == ValueKind::text; }

} // namespace

std::string valueKindName(ValueKind kind) {
    const auto index = static_cast<int>(kind);
    // The index is signed, so a negative number cast to the kind is caught here too.
    if (index < 0 || index >= static_cast<int>(kValueKindNames.size()))
        return kValueKindNames[0];
    return kValueKindNames[index];
}

ValueKind valueKindFromName(const std::string& name) {
    for (std::size_t i = 0; i < kValueKindNames.size(); ++i)
        if (name == kValueKindNames[i])
            return static_cast<ValueKind>(i);
    throw GraphError("unknown value kind '" + name +
                     "' (any, number, integer, bool, vec3, choice or text)");
}

bool valueKindsCompatible(ValueKind output, ValueKind input) {
    if (output == ValueKind::any || input == ValueKind::any || output == input)
        return true;
    // Compatibility is one-way here: a number output may feed a vec3 input, but a vec3 output
    // feeding a number reaches the final false.
    if (isNumeric(output))
        return isNumeric(input) || input == ValueKind::vec3;
    if (isText(output))
        return isText(input);
    return false;
}

} // namespace velloran
