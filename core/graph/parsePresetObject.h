#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace velloran {

// The preset text as an insertion-ordered JSON object (comments not allowed). Throws
// std::runtime_error "the preset is not a JSON object" for anything else, a syntax error or an
// empty text included.
nlohmann::ordered_json parsePresetObject(const std::string& text);

} // namespace velloran
