#pragma once

#include "strands/InstanceSet.h"

#include <array>
#include <map>
#include <string>

namespace velloran {

// The built-in scale plates by name, made on first use (thread-safe) and never changed.
const std::map<std::string, InstancePrototype>& builtinPrototypes();

// The built-in plate of exactly this name (it begins with "velloran:"), or null. Safe from any
// thread.
const InstancePrototype* builtinPrototype(const std::string& name);

// "velloran:scale", "velloran:scaleRound", "velloran:scaleShield".
const std::array<const char*, 3>& builtinPrototypeNames();

} // namespace velloran
