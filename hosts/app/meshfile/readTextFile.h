#pragma once

#include <string>

namespace velloran::app {

// The whole content of the file at the UTF-8 path, as raw bytes (line ends as written). Throws
// MeshFileError "cannot open '<path>'" when it cannot be opened or read.
std::string readTextFile(const std::string& path);

// The same without a message: false when the file cannot be read.
bool tryReadTextFile(const std::string& path, std::string& content);

} // namespace velloran::app
