#pragma once

#include <stdexcept>
#include <string>

namespace velloran {

// The error of decoding, building and loading textures; it carries only its message.
class TextureError : public std::runtime_error {
public:
    explicit TextureError(const std::string& message) : std::runtime_error(message) {}
    explicit TextureError(const char* message) : std::runtime_error(message) {}
};

} // namespace velloran
