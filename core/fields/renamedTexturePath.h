#pragma once

#include <string>

namespace velloran {

// The path a renamed texture map's image should take: the file's stem (or its base before a
// "_<digits>" copy number) equal to the old name, or ending in "_" and the old name, gets the
// new name in its place; separators become "/". The empty text when the file was not named
// after the map, or the path or old name is empty.
std::string renamedTexturePath(const std::string& path, const std::string& oldName,
                               const std::string& newName);

} // namespace velloran
