/*
 * Turns one channel spec into a MapChannelSource by peeling it from the outside in: blanks, the
 * trailing '?', the leading "1-", then a number or a map name with a letter. A number ends the
 * parse early; a name is lowercased, passed through its alias and looked up in the card map
 * catalogue, whose position becomes the source. Errors quote the spec as it was given, before
 * trimming.
 */
#include "cards/parseMapChannel.h"

#include "cards/cardMapCatalog.h"
#include "strands/asciiText.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <stdexcept>
#include <string>

namespace velloran {
namespace {

// The whole text as strtof reads it in the C locale, whatever the process locale.
bool readWholeFloat(const std::string& text, float& value) {
    // One "C" locale for the process, never freed.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    char* end = nullptr;
    value = strtof_l(text.c_str(), &end, cLocale);
    // Trailing characters make the read fail, so "0.5x" goes on to the name lookup and is reported
    // as an unknown map.
    return end == text.c_str() + text.size();
}

// Keeps words that strtof accepts, such as "nan" and "infinity", out of the number path. A sign is
// not accepted either: "-0.5" ends as "no map named -0".
bool looksNumeric(const std::string& text) {
    return !text.empty() && ((text[0] >= '0' && text[0] <= '9') || text[0] == '.');
}

int32_t componentOfLetter(const std::string& letter) {
    if (letter.size() != 1)
        return -1;
    // The position within its set is the component: "b" and "z" both give 2, "v" gives 1. No
    // letter is in two sets, so their order does not matter.
    for (const std::string_view set : {"rgba", "xyzw", "uv"})
        if (const std::size_t at = set.find(letter[0]); at != std::string_view::npos)
            return static_cast<int32_t>(at);
    return -1;
}

std::string aliasedMapName(const std::string& name) {
    if (name == "alpha")
        return "coverage";
    if (name == "albedo")
        return "color";
    if (name == "occlusion")
        return "ao";
    return name;
}

} // namespace

MapChannelSource parseMapChannel(std::string_view spec) {
    const std::string quoted = "'" + std::string(spec) + "': ";
    std::string text(trimBlanks(spec));
    if (text.empty())
        throw std::invalid_argument("an empty channel");
    MapChannelSource channel;
    if (text.back() == '?') {
        channel.optional = true;
        text = std::string(trimBlanks(std::string_view(text).substr(0, text.size() - 1)));
    }
    // Needs something after the prefix. "1-0.25" becomes the constant 0.25 with invert set; the
    // subtraction is left to whoever fills the channel.
    if (text.size() > 2 && text.compare(0, 2, "1-") == 0) {
        channel.invert = true;
        text = std::string(trimBlanks(std::string_view(text).substr(2)));
    }
    float value = 0.0f;
    if (looksNumeric(text) && readWholeFloat(text, value)) {
        if (!(value >= 0.0f && value <= 1.0f))
            throw std::invalid_argument(quoted + "a constant is 0 to 1");
        if (channel.optional)
            throw std::invalid_argument(quoted + "a constant is always there");
        channel.constant = value;
        return channel;
    }
    const std::string lower = toLowerAscii(text);
    // Split at the first dot, so "color.r.g" yields the letter "r.g", which componentOfLetter
    // rejects, as it does the empty letter of "color.".
    const std::size_t dot = lower.find('.');
    const std::string mapName = lower.substr(0, dot);
    const std::string letter = dot == std::string::npos ? std::string() : lower.substr(dot + 1);
    const std::string kindName = aliasedMapName(mapName);
    const std::vector<CardMapKind>& kinds = cardMapDescriptions();
    std::size_t index = 0;
    while (index < kinds.size() && kinds[index].name != kindName)
        ++index;
    if (index == kinds.size())
        throw std::invalid_argument(quoted + "no map named " + mapName);
    const CardMapKind& kind = kinds[index];
    channel.source = static_cast<int32_t>(index);
    // A single-channel map may be named with or without a letter, but the letter must then stand
    // for component 0, as in "coverage.r".
    if (dot != std::string::npos) {
        channel.component = componentOfLetter(letter);
        if (channel.component < 0 || channel.component >= kind.channels)
            throw std::invalid_argument(quoted + kind.name + " has no channel " + letter);
    } else if (kind.channels > 1) {
        throw std::invalid_argument(quoted + kind.name + " has " + std::to_string(kind.channels) +
                                    " channels: name one (" + kind.name + "." +
                                    kind.channelNames[0] + ")");
    }
    return channel;
}

} // namespace velloran
