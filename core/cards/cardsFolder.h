#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

// The files of a card bake are a prefix (folder and base name ending in "_", '/' separated)
// followed by a fixed name.

// The map names in file order: "Depth", "Coverage", "Tangent", "Attribute", "Color", "AO".
const std::vector<std::string>& cardMapNames();

// The six map names with ".tga", then "Atlas.json".
const std::vector<std::string>& cardBakeFileNames();

// prefix + "Atlas.json".
std::string atlasPath(const std::string& prefix);

// prefix + map name + ".tga".
std::string cardMapFileName(const std::string& prefix, const std::string& mapName);

// The six map paths, in map order.
std::vector<std::string> cardMapFilePaths(const std::string& prefix);

// The seven bake paths: the maps, then Atlas.json.
std::vector<std::string> cardMapPaths(const std::string& prefix);

// Whether both the prefix's Atlas.json and Color map exist; false for an empty prefix. Never
// throws.
bool cardMapsExist(const std::string& prefix);

// The default prefix of a groom file: beside it, <stem>_cards/<stem>_ ('\' read as '/').
std::string cardsFolderFor(const std::string& documentPath);

// The prefix of a chosen folder and base name: folder + '/' (unless empty or already ending in
// '/') + name + "_", with '\' turned into '/'.
std::string cardsPath(const std::string& folder, const std::string& name);

// The cards manifest "Color=..;Coverage=..;AO=..;Atlas=..;Strands=..;Bake=n", without the
// "Strands" entry when the signature is empty. Values are not escaped.
std::string cardsManifest(const std::string& prefix, const std::string& signature, int32_t bake);

// The prefix of the manifest's "Color" entry when it ends in "Color.tga", else empty.
std::string cardsFolderFromManifest(const std::string& manifest);

// The manifest with its Color, Coverage, AO and Atlas entries under its prefix moved under
// `prefix`; every other piece kept. Unchanged without a prefix.
std::string relocateCardsManifest(const std::string& manifest, const std::string& prefix);

} // namespace velloran
