#pragma once

#include <string>

namespace velloran {

// A node label from a node name: words split at "_", spaces and camel-case capitals, each
// capitalised, then trimmed. "soft_frizz" and "softFrizz" give "Soft Frizz".
std::string labelFromName(const std::string& name);

// A param label from a param name: words split at "_" and capitals, lower case but the first
// letter. "tipScale" and "tip_scale" give "Tip scale".
std::string labelFromParamName(const std::string& name);

} // namespace velloran
