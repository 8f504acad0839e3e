#pragma once

#include <stdexcept>
#include <string>

namespace velloran::app {

// Every failure to read a mesh or prop file; the message names the file (and line).
class MeshFileError : public std::runtime_error {
public:
    explicit MeshFileError(const std::string& message) : std::runtime_error(message) {}
    explicit MeshFileError(const char* message) : std::runtime_error(message) {}
};

} // namespace velloran::app
