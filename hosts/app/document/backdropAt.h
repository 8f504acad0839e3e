#pragma once

#include <nlohmann/json_fwd.hpp>

namespace velloran::app {

// The backdrop at the index of the graph's "backdrops": null when the graph has no such array,
// the index is outside it or the element is no object. Valid until the graph changes.
nlohmann::json* backdropAt(nlohmann::json& graph, int index);
const nlohmann::json* backdropAt(const nlohmann::json& graph, int index);

} // namespace velloran::app
