/*
 * Converts between a preset's channel texts and the editor's pairs of channel and inversion.
 */
#include "app/panels/cardMapChannelChoice.h"

namespace velloran::app {

CardMapChannelChoice cardMapChannelChoiceOf(const std::string& text) {
    if (text.starts_with("1-"))
        return {text.substr(2), true};
    return {text, false};
}

std::vector<std::string> packedCardMapChannels(const std::vector<CardMapChannelChoice>& choices) {
    std::vector<std::string> channels;
    for (const CardMapChannelChoice& choice : choices) {
        // An inverted "0" is written as "0", so its inversion is lost when the text is read back.
        const bool constant = choice.channel == "0" || choice.channel == "1";
        if (choice.channel.empty())
            channels.emplace_back();
        else
            channels.push_back(choice.inverted && !constant ? "1-" + choice.channel
                                                            : choice.channel);
    }
    // Trimming must come before the "0" fill, or no empty end would be left to trim: "a", "", "b",
    // "" becomes "a", "0", "b".
    while (!channels.empty() && channels.back().empty())
        channels.pop_back();
    for (std::string& channel : channels) {
        if (channel.empty())
            channel = "0";
    }
    return channels;
}

} // namespace velloran::app
