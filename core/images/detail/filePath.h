#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velloran::detail {

// Paths are UTF-8 text in the core and become the platform's file names only here.
std::filesystem::path filePath(std::string_view utf8);

// A file-system name back as UTF-8 text.
std::string utf8Text(const std::filesystem::path& path);

} // namespace velloran::detail
