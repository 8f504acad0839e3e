#pragma once

#include <filesystem>
#include <string>

namespace velloran {

// Paths to and from UTF-8 text, whatever the platform's native encoding.
std::filesystem::path pathFromUtf8(const std::string& text);
std::string utf8FromPath(const std::filesystem::path& path);

} // namespace velloran
