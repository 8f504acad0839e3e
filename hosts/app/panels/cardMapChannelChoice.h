#pragma once

#include <string>
#include <vector>

namespace velloran::app {

// One file channel as the packing editor shows it: a map channel name, "0", "1" or
// "iridescence?" (empty: no channel), and whether its value is inverted.
struct CardMapChannelChoice {
    std::string channel;
    bool inverted = false;
    bool operator==(const CardMapChannelChoice&) const = default;
};

// The choice a preset's channel text shows: a leading "1-" (case-sensitive) is the inversion.
CardMapChannelChoice cardMapChannelChoiceOf(const std::string& text);

// The channel texts of a file packed from its R, G, B, A choices: an inverted channel behind
// "1-" (an inverted constant stays the bare constant), empty choices dropped from the end and
// "0" in place of those before a filled one.
std::vector<std::string> packedCardMapChannels(const std::vector<CardMapChannelChoice>& choices);

} // namespace velloran::app
