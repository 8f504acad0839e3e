#pragma once

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <string>

namespace velloran {

// Operator type name to its description object (one element of operatorDescriptionsJson).
using OperatorCatalogue = std::map<std::string, nlohmann::json>;

// The catalogue of the registered types, rebuilt whenever the number of registered types
// changed since the last build. References stay valid to the end of the process. Safe from
// any thread; the registry must not be changing meanwhile.
const OperatorCatalogue& operatorCatalogue();

// The type's description. Throws GraphError "unknown operator type '<type>'".
const nlohmann::json& operatorDescription(const std::string& type);

// Whether an output port of the named type may feed an input of the named type: equal names
// do; otherwise both must be port types that portTypesCompatible accepts.
bool typesConnectable(const std::string& outputType, const std::string& inputType);

} // namespace velloran
