#pragma once

#include "fields/ScalpMaps.h"
#include "graph/MapCatalogEntry.h"

#include <map>
#include <string>

namespace velloran {
struct GroomFile;
}

namespace velloran::app {

// Gives the file's scalp, and its further scalps, the session's vertex maps as colour sets, as a
// saved groom carries them. A stored colour set whose record in `records` says "vertices" and
// that `maps` no longer holds is left out; a map whose value count is not the scalp's point
// count times its channels is not written, so a stored set of its name stays; joined scalps
// each get the colour sets of their own piece. The file's meshes are replaced, never changed
// (they are the scene's). Lets the mesh operations' exceptions through.
void carryVertexMaps(GroomFile& file, const ScalpMaps& maps,
                     const std::map<std::string, MapCatalogEntry>& records);

} // namespace velloran::app
