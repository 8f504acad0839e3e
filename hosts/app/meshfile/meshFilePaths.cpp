/*
 * Splits paths as plain text, without touching the file system, and accepts both slash styles on
 * every platform. The directory keeps its separator, so directoryOf and fileNameOf of one path
 * join back into that path.
 */
#include "app/meshfile/meshFilePaths.h"

#include "app/meshfile/detail/objText.h"

namespace velloran::app {

namespace {

// Position of the last separator, or npos.
std::size_t lastSeparator(std::string_view path) { return path.find_last_of("/\\"); }

} // namespace

std::string lowerExtension(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t separator = lastSeparator(path);
    // A dot before the last separator belongs to a folder name. "a.b/Head.OBJ" has its last dot
    // after the separator and gives "obj"; "head." gives an empty extension.
    if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator))
        return {};
    return detail::lowerAscii(path.substr(dot + 1));
}

std::string directoryOf(std::string_view path) {
    const std::size_t separator = lastSeparator(path);
    return separator == std::string_view::npos ? std::string()
                                               : std::string(path.substr(0, separator + 1));
}

std::string fileNameOf(std::string_view path) {
    const std::size_t separator = lastSeparator(path);
    return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

} // namespace velloran::app
