/*
 * Decides from the text alone, without touching the file system: the UDIM marker settles it first,
 * then the extension against a fixed list.
 */
#include "images/isTexturePath.h"

#include <array>
#include <string_view>

namespace velloran {

bool isTexturePath(const std::string& path) {
    if (path.find("<UDIM>") != std::string::npos)
        return true;
    const std::size_t dot = path.rfind('.');
    // A separator after the last dot puts that dot in a folder's name, as in "maps.v2/skin", which
    // has no extension.
    if (dot == std::string::npos || path.find_first_of("/\\", dot) != std::string::npos)
        return false;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    static constexpr std::array<std::string_view, 12> known = {
        "png", "jpg", "jpeg", "tga", "bmp", "psd", "gif", "hdr", "pic", "pnm", "ppm", "pgm"};
    for (const std::string_view name : known)
        if (extension == name)
            return true;
    return false;
}

} // namespace velloran
