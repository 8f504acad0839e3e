#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace velloran {

// The name a "paramControls" entry has in a preset's "controls" (after "ctl_"): a text entry
// itself; for a vector entry (an array whose first element is a text such as "tintX") that text
// without its last character; empty for any other entry.
std::string paramControlName(const nlohmann::ordered_json& entry);

} // namespace velloran
