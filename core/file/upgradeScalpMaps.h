#pragma once

#include <map>
#include <string>

namespace velloran {

struct GroomFile;

// Gives every map or guide attribute whose name breaks the map-name rule (older grooms allowed
// that) a valid, unused name, carried through the map catalogue, the scalp's colour set, the
// guide data and the graph. Returns the renames, old name to new.
std::map<std::string, std::string> upgradeScalpMaps(GroomFile& groom);

} // namespace velloran
