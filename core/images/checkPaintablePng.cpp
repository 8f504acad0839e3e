/*
 * Decides from the path's text alone, without opening the file, whether painting may write to it.
 */
#include "images/checkPaintablePng.h"

#include <stdexcept>

namespace velloran {

namespace {

std::string extensionOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The directory is removed first, so the colon in "C:\maps\a.png" does not cut the name;
    // "a.png:s" becomes "a.png".
    name = name.substr(0, name.find(':'));
    if (name == "." || name == "..")
        return {};
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    std::string extension = name.substr(dot);
    // Only ASCII letters are lowered, so the result does not depend on the locale.
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

} // namespace

void checkPaintablePng(const std::string& path) {
    if (extensionOf(path) != ".png")
        throw std::runtime_error(path + " is not a PNG, and painting writes PNG: link the map to "
                                        "its image again (Relink Image), which paints a PNG copy");
}

} // namespace velloran
