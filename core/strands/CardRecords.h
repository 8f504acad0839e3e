#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velloran {

// The cards one Cards node made: its counts and the hash of the strands they were cut from.
struct CardGroup {
    std::string name; // the Cards node
    uint64_t cards = 0;
    uint64_t triangles = 0;
    uint64_t textures = 0;   // cards owning an atlas texture
    uint64_t feathers = 0;   // distinct feathers
    uint64_t strandHash = 0; // never 0 for a made group
};

// The card bake manifest "key=value;key=value": the key is the text before a piece's first "=",
// pieces without "=" are skipped and a later key replaces an earlier one.
std::map<std::string, std::string> parseCardMaps(std::string_view text);

// The manifest's "Strands" list "name:hash,name:hash", split at each item's last ":" because
// node names may hold ":"; items without ":" are skipped, a later name replaces an earlier one.
std::map<std::string, std::string> parseCardStrandHashes(std::string_view text);

// The "Strands" list of the groups in order: name, ":" and the decimal strand hash, joined by
// ","; empty for no group.
std::string cardStrandHashesText(const std::vector<CardGroup>& groups);

} // namespace velloran
