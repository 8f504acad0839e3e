/*
 * Reads a whole file in binary mode, seeking to its end to learn the size; the throwing function
 * wraps the bool one.
 */
#include "app/meshfile/readTextFile.h"

#include "app/meshfile/MeshFileError.h"

#include <filesystem>
#include <fstream>

namespace velloran::app {

bool tryReadTextFile(const std::string& path, std::string& content) {
    // A path built from char8_t text is taken as UTF-8 on every platform, while plain char would
    // mean the native narrow encoding.
    const std::u8string utf8(path.begin(), path.end());
    std::ifstream file(std::filesystem::path(utf8), std::ios::binary);
    if (!file)
        return false;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0)
        return false;
    file.seekg(0, std::ios::beg);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!file.read(bytes.data(), size))
        return false;
    // The caller's string changes only after a full read.
    content = std::move(bytes);
    return true;
}

std::string readTextFile(const std::string& path) {
    std::string content;
    if (!tryReadTextFile(path, content))
        throw MeshFileError("cannot open '" + path + "'");
    return content;
}

} // namespace velloran::app
