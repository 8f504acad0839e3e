#pragma once

#include <stdexcept>
#include <string>

namespace velloran {

// The error of graph building and evaluation; it carries only its message.
class GraphError : public std::runtime_error {
public:
    explicit GraphError(const std::string& message) : std::runtime_error(message) {}
    explicit GraphError(const char* message) : std::runtime_error(message) {}
};

} // namespace velloran
