#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

// One kind of map a cards bake provides; its position in cardMapDescriptions is its source
// index.
struct CardMapKind {
    std::string name; // the key of channel specs
    std::string label;
    int32_t channels = 1;
    std::string channelNames; // one letter per component
    bool color = false;       // the colour map only
    std::string description;
};

// The 14 map kinds, in source-index order. Built once, read by any thread.
const std::vector<CardMapKind>& cardMapDescriptions();

// Every valid channel name (a one-channel kind's name, else name.letter per component), then
// "0" and "1".
std::vector<std::string> cardMapChannelNames();

// The map kinds ("sources"), channel names ("channels") and formats with their bit depths
// ("formats") as compact JSON, for a host's user interface.
std::string cardMapCatalogJson();

// The extension of a normalised format, with its dot: ".tif" for "tiff", else "." + format.
std::string imageFormatExtension(const std::string& format);

} // namespace velloran
