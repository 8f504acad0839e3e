#pragma once

#include <array>
#include <string>

namespace velloran {

// The normalised pattern (placeholder "<UDIM>") when the path names a UDIM set, else "". The
// file name may hold "<UDIM>", "<udim>" or "%(UDIM)d" (the first found is replaced), or a tile
// number 1001-1100 between separators ("-", ".", "_" or the name's ends) when the set has a
// tile other than that one on disk.
std::string udimPattern(const std::string& path);

// The pattern with its first "<UDIM>" replaced by the tile number; unchanged without one.
std::string udimTilePath(const std::string& pattern, int tile);

// Which of the tiles 1001..1100 exist (flag n - 1001): the pattern's folder listed once, names
// compared ignoring ASCII case; when the placeholder is not in the file name or the listing
// fails, each tile's exact name is looked for instead.
std::array<bool, 100> findUdimTiles(const std::string& pattern);

namespace detail {

// The path of each tile the listing of findUdimTiles finds, as the folder spells it; "" for a
// tile not found.
std::array<std::string, 100> listUdimTiles(const std::string& pattern);

// The file to read for a tile: its exact name when that exists, else the one the folder lists
// (`listed`, or a fresh listing when not given; "" when it lists none). On a case-sensitive
// disk the listed spelling may be the only one there.
std::string udimTileFile(const std::string& pattern, int tile);
std::string udimTileFile(const std::string& pattern, int tile, const std::string& listed);

} // namespace detail
} // namespace velloran
