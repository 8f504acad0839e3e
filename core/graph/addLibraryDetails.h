#pragma once

#include <nlohmann/json_fwd.hpp>

namespace velloran {

// Writes a library node's "label", "description" (when the definition has one as text) and
// "library" block (id, version, the library's latest version and whether it is newer, whether
// the definition is embedded, its kind and header fields) into its node description. The
// definition must hold a text "id".
void addLibraryDetails(nlohmann::json& description, const nlohmann::json& definition);

} // namespace velloran
