#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace velloran::app {

// A free file name for a map's image: the first of folder/<name>.png, folder/<name>_2.png,
// folder/<name>_3.png ... that no file takes. A candidate whose status cannot be read ends the
// search as well; `statusError` then says why.
struct FreeImagePath {
    std::filesystem::path path;
    std::error_code statusError;
};

FreeImagePath freeImagePath(const std::filesystem::path& folder, const std::string& name);

} // namespace velloran::app
