#pragma once

#include <string>

namespace velloran {

// Every input check of the glTF export: returns when the condition holds, else throws
// std::invalid_argument "glTF: " + message.
void gltfCheck(bool condition, const std::string& message);

} // namespace velloran
