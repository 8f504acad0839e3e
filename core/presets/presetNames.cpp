/*
 * Turns preset names into display titles and node names, and checks names meant for files. Case
 * changes go through asciiUpper.
 */
#include "presets/presetNames.h"

#include "strands/asciiText.h"

#include <algorithm>
#include <string_view>

namespace velloran {

std::string presetTitle(const std::string& stem) {
    std::string title = stem;
    std::replace(title.begin(), title.end(), '_', ' ');
    const std::size_t first = title.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    // Only the ends are cut: "_long__bob_" becomes "Long  bob" with both inner spaces kept.
    title = title.substr(first, title.find_last_not_of(' ') - first + 1);
    title[0] = asciiUpper(title[0]);
    return title;
}

std::string checkPresetName(const std::string& name) {
    if (trimBlanks(name).empty())
        return "a preset needs a name";
    // Both slashes are in the set, so an accepted name cannot add a folder level to a path.
    constexpr std::string_view forbidden = "\\/:*?\"<>|";
    const std::size_t at = name.find_first_of(forbidden);
    if (at != std::string::npos)
        return "a preset's name cannot hold " + name.substr(at, 1);
    return {};
}

std::string splitWords(const std::string& text) {
    std::string name;
    bool capitalise = false;
    for (const char c : text) {
        if (c == ' ' || c == '-' || c == '_') {
            // A separator before the first word capitalises nothing: "-soft curls" gives
            // "softCurls", and a run of separators counts as one.
            capitalise = !name.empty();
            continue;
        }
        name += capitalise ? asciiUpper(c) : c;
        capitalise = false;
    }
    return name.empty() ? "look" : name;
}

} // namespace velloran
