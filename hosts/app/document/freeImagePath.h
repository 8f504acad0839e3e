#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace velloran::app {

// A free file name for a map's image: the first of folder/<name><extension>,
// folder/<name>_2<extension>, folder/<name>_3<extension> ... that no file takes. A candidate
// whose status cannot be read ends the search as well; `statusError` then says why.
struct FreeImagePath {
    std::filesystem::path path;
    std::error_code statusError;
};

FreeImagePath freeImagePath(const std::filesystem::path& folder, const std::string& name,
                            const std::string& extension = ".png");

} // namespace velloran::app
