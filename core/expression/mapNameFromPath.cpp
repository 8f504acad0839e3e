/*
 * Reduces a map path to a bare map name by trimming a view of the text and copying only the
 * result. isImageExtension decides whether the part after the last dot is cut; a dot before any
 * other ending stays in the name.
 */
#include "expression/mapNameFromPath.h"

#include "strands/asciiText.h"

#include <array>

namespace velloran {

namespace {

bool isImageExtension(std::string_view extension) {
    static constexpr std::array<std::string_view, 9> extensions = {
        "ptx", "tx", "tif", "tiff", "png", "exr", "jpg", "jpeg", "tga"};
    for (std::string_view known : extensions) {
        if (known.size() != extension.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < known.size() && same; ++i)
            same = asciiLower(extension[i]) == known[i];
        if (same)
            return true;
    }
    return false;
}

} // namespace

std::string mapNameFromPath(std::string_view text) {
    // A plain name keeps its ending: "skin.png" comes back whole, while "maps/skin.png" gives
    // "skin".
    if (text.find_first_of("/\\") == std::string_view::npos &&
        text.find("${") == std::string_view::npos)
        return std::string(text);
    std::string_view part = text;
    // Trailing separators go first, or "paintmaps/density/" would give an empty last part.
    while (!part.empty() && (part.back() == '/' || part.back() == '\\'))
        part.remove_suffix(1);
    const std::size_t separator = part.find_last_of("/\\");
    if (separator != std::string_view::npos)
        part.remove_prefix(separator + 1);
    const std::size_t dot = part.rfind('.');
    if (dot != std::string_view::npos && isImageExtension(part.substr(dot + 1)))
        part = part.substr(0, dot);
    return std::string(part);
}

} // namespace velloran
