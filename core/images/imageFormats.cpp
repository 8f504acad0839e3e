/*
 * Maps loose format text to one of four canonical names, and those names to bit depths; the depth
 * lookup normalises first, so both accept the same spellings.
 */
#include "images/imageFormats.h"

namespace velloran {

std::string normalizeImageFormat(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    // Both positions are inclusive, hence the + 1: " .PNG " has first 1 and last 4, which leaves 4
    // characters.
    text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    std::string format(text);
    for (char& c : format)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    // One stop goes at most, so "..png" becomes ".png" and matches no format.
    if (!format.empty() && format.front() == '.')
        format.erase(0, 1);
    if (format == "tif" || format == "tiff")
        return "tiff";
    if (format == "tga" || format == "png" || format == "exr")
        return format;
    return {};
}

std::vector<int> imageFormatBitDepths(std::string_view text) {
    const std::string format = normalizeImageFormat(text);
    if (format == "tga")
        return {8};
    if (format == "png")
        return {8, 16};
    if (format == "tiff")
        return {8, 16, 32};
    if (format == "exr")
        return {16, 32};
    return {};
}

} // namespace velloran
