#pragma once

#include "graph/MapCatalogEntry.h"

#include <cstdint>
#include <map>
#include <string>

namespace velloran {

// The groom's scalp-map catalogue as the graph input "maps": every map's entry by name, without
// values. Shared as a pointer to const, so it never changes once published.
struct MapCatalogValue {
    std::map<std::string, MapCatalogEntry> entries;

    // The entry of that exact name, or null when the catalogue lacks it.
    const MapCatalogEntry* find(const std::string& name) const;
};

// The change stamp of "maps": every name, kind and texture path in name order. The channel
// count takes no part, so a catalogue that only changes it keeps its readers' cache.
uint64_t mapCatalogHash(const std::map<std::string, MapCatalogEntry>& entries);

} // namespace velloran
