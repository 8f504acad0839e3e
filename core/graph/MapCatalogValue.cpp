/*
 * Finds a map's entry by exact name and folds a catalogue into one hash, each string's result
 * seeding the next.
 */
#include "graph/MapCatalogValue.h"

#include "strands/hash.h"

namespace velloran {

const MapCatalogEntry* MapCatalogValue::find(const std::string& name) const {
    const auto found = entries.find(name);
    return found == entries.end() ? nullptr : &found->second;
}

uint64_t mapCatalogHash(const std::map<std::string, MapCatalogEntry>& entries) {
    uint64_t h = 0xb99cd9e6fbc41512ull;
    // std::map iterates by key, so the order of insertion cannot change the hash.
    for (const auto& [name, entry] : entries) {
        h = hashString(h, name);
        h = hashString(h, entry.kind);
        h = hashString(h, entry.texture);
    }
    return h;
}

} // namespace velloran
