#pragma once

#include "graph/ValueKind.h"

#include <optional>
#include <string>

namespace velloran {

// What a port carries. The numbers are stored in memory only; files carry the names.
enum class PortType : int {
    Strands = 0,
    Guides = 1,
    Mesh = 2,
    Field = 3,
    Curve = 4,
    Curves = 5,
    Value = 6,
};

// One input or output of a node.
struct Port {
    std::string name;
    PortType type = PortType::Strands;
    bool optional = false;
    // For Value ports the kind of value carried; any otherwise.
    ValueKind valueKind = ValueKind::any;
};

// "Strands", "Guides", "Mesh", "Field", "Curve", "Curves" or "Value"; "Unknown" for any other
// number.
std::string portTypeName(PortType type);

// The port type of that exact, case-sensitive name; none for any other text.
std::optional<PortType> findPortType(const std::string& name);
// The port type of that exact, case-sensitive name. Throws GraphError for any other text.
PortType portTypeFromName(const std::string& name);

// Whether an output of type `output` may feed an input of type `input`: equal types, a Value
// into a Field, Strands, Guides or Curves into Curves, and Curves into Strands or Guides.
bool portTypesCompatible(PortType output, PortType input);

} // namespace velloran
