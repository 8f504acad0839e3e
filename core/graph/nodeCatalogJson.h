#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace velloran {

// Node type name to its description (an element of operatorDescriptionsJson, a later element of
// one type replacing an earlier), keys in insertion order. Built on first use from the types
// registered then and kept for the process, so node types are registered before. Safe from any
// thread; a parse error of the descriptions passes through.
const nlohmann::ordered_json& nodeCatalogJson();

// The type's description in the catalogue, or null.
const nlohmann::ordered_json* nodeTypeDescription(const std::string& type);

// The type's "role"; empty when the type is not in the catalogue or has none.
std::string nodeTypeRole(const std::string& type);

// The first element of the type's "params" whose "name" is `param`; null when the type is not
// in the catalogue, has no "params" array or none matches. Valid for the whole run.
const nlohmann::ordered_json* catalogParamSpec(const std::string& type, const std::string& param);

} // namespace velloran
