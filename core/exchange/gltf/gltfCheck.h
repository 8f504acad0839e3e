#pragma once

#include <string_view>

namespace velloran {

// Every input check of the glTF export: returns when the condition holds, else throws
// std::invalid_argument "glTF: " + message. A literal message costs nothing when the check
// passes, so per-triangle checks may use it.
void gltfCheck(bool condition, std::string_view message);

} // namespace velloran
