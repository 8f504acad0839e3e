/*
 * Maps port types to their names and back, and decides which outputs may feed which inputs. One
 * table serves both name directions.
 */
#include "graph/Port.h"

#include "graph/GraphError.h"

#include <array>

namespace velloran {

namespace {

// Indexed by the PortType number: portTypeName reads it by that number and findPortType casts the
// position back, so a new type needs its name at the matching place.
constexpr std::array<const char*, 7> kPortTypeNames = {"Strands", "Guides", "Mesh", "Field",
                                                       "Curve",   "Curves", "Value"};

} // namespace

std::string portTypeName(PortType type) {
    const auto index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(kPortTypeNames.size()))
        return "Unknown";
    return kPortTypeNames[index];
}

std::optional<PortType> findPortType(const std::string& name) {
    for (std::size_t i = 0; i < kPortTypeNames.size(); ++i)
        if (name == kPortTypeNames[i])
            return static_cast<PortType>(i);
    return std::nullopt;
}

PortType portTypeFromName(const std::string& name) {
    if (const std::optional<PortType> type = findPortType(name))
        return *type;
    throw GraphError("unknown port type '" + name +
                     "' (Strands, Guides, Mesh, Field, Curve, Curves or Value)");
}

// The rule has a direction: a Value output feeds a Field input, but a Field does not feed a Value.
// Strands and Guides each connect with Curves both ways yet not with each other, and Curve, a
// separate type, matches nothing but itself.
bool portTypesCompatible(PortType output, PortType input) {
    if (output == input)
        return true;
    if (output == PortType::Value && input == PortType::Field)
        return true;
    if (input == PortType::Curves)
        return output == PortType::Strands || output == PortType::Guides;
    if (output == PortType::Curves)
        return input == PortType::Strands || input == PortType::Guides;
    return false;
}

} // namespace velloran
