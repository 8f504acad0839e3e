#pragma once

#include <string>

namespace velloran::app {

// The image of a texture map renamed from `oldName` to `newName` copied to the file name that
// follows the new map name (renamedTexturePath: density.png -> thick.png, groom_density_2.png ->
// groom_thick.png), or, when a file takes that, to the first free <stem>_2, <stem>_3 ... beside
// it. The old file stays: an undo gives the map back with its image, and other grooms that use
// the file keep it. Answers the copy's path with "/" separators; empty when the image is not
// named after the map or cannot be copied. Throws std::filesystem::filesystem_error, nothing
// copied, when the status of a candidate cannot be read.
std::string copyRenamedMapImage(const std::string& image, const std::string& oldName,
                                const std::string& newName);

} // namespace velloran::app
