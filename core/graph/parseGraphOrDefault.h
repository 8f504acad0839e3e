#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace velloran {

// The graph text as an insertion-ordered JSON object: blank text (spaces, tabs, carriage
// returns, line feeds) and the empty object give the default graph; any text that is not a JSON
// object (a syntax error included) gives a null value. Never throws for the given text.
nlohmann::ordered_json parseGraphOrDefault(const std::string& text);

} // namespace velloran
