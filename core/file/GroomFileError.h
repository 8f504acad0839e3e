#pragma once

#include <stdexcept>
#include <string>

namespace velloran {

// A groom file could not be read or written, or a loaded groom holds something its users refuse.
class GroomFileError : public std::runtime_error {
public:
    explicit GroomFileError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace velloran
