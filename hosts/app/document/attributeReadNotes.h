#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace velloran::app {

// (node, note) for every read of a channel-flow report that no node upstream writes and that is
// not optional, in the report's order. A member of another JSON type reads as absent: a read
// that is no object is skipped, "reaches" or "optional" that is no boolean is false, a name or
// parameter that is no text is empty.
std::vector<std::pair<std::string, std::string>> attributeReadNotes(const nlohmann::json& report);

} // namespace velloran::app
