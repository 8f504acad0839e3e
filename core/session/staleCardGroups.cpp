/*
 * Compares the strand hashes recorded at bake time with those of the current groups. Without a
 * usable bake no group is reported stale.
 */
#include "session/staleCardGroups.h"

#include <charconv>

namespace velloran {

namespace {

std::string decimal(uint64_t value) {
    // The largest uint64_t has 20 digits, so the buffer always suffices. to_chars writes no
    // terminator, hence the end pointer.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

} // namespace

bool cardBakeMade(const std::map<std::string, std::string>& cardMaps) {
    const auto coverage = cardMaps.find("Coverage");
    return coverage != cardMaps.end() && !coverage->second.empty();
}

std::vector<bool> staleCardGroups(const std::map<std::string, std::string>& cardMaps,
                                  const std::vector<CardGroup>& groups) {
    std::vector<bool> stale(groups.size(), false);
    const auto strands = cardMaps.find("Strands");
    if (!cardBakeMade(cardMaps) || strands == cardMaps.end() || strands->second.empty())
        return stale;
    const std::map<std::string, std::string> baked = parseCardStrandHashes(strands->second);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const auto entry = baked.find(groups[i].name);
        // Hashes are compared as text, so the record must hold plain decimal: "007" would not
        // match a hash of 7.
        stale[i] = entry == baked.end() || entry->second != decimal(groups[i].strandHash);
    }
    return stale;
}

} // namespace velloran
